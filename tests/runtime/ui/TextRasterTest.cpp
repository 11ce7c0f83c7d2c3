// Text through SDL_ttf and fontconfig: Vietnamese with the outline font, and
// the UI system's cache of rasterised texts.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/sdl/SdlTextRasterizer.h"
#include "world/MenuScenes.h"

using namespace hb;

namespace {

// Skips the test (with the reason) when this machine has no usable face.
#define REQUIRE_FONT()                                                                               \
  do {                                                                                               \
    if (FindFontFile("Noto Sans", true).empty())                                                     \
      GTEST_SKIP() << "no font covering Vietnamese found through fontconfig (scripts/deps installs " \
                      "fonts-noto-core and fonts-dejavu-core)";                                      \
  } while (0)

struct Coverage {
  int opaque = 0, minX = 1 << 30, maxX = -1;
};
Coverage Measure(const UiImage& img) {
  Coverage c;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.rgba[(size_t(y) * img.width + x) * 4 + 3] > 128) {
        ++c.opaque;
        c.minX = std::min(c.minX, x);
        c.maxX = std::max(c.maxX, x);
      }
  return c;
}

}  // namespace

TEST(TextRaster, VietnameseWithTheOutlineFontIsLaidOutAndDrawn) {
  REQUIRE_FONT();
  SdlTextRasterizer r;
  ASSERT_TRUE(r.ready());
  const std::string text = world::kVietnameseSample;
  const float px = 40;
  auto plain = r.Rasterize(text, *Fonts::Plain(), px, {1, 1, 1, 1});
  auto outlined = r.Rasterize(text, *Fonts::Outlined(), px, {1, 1, 1, 1});
  ASSERT_TRUE(plain && outlined);

  // Sane size: a line about a text height tall, wider than tall, about what
  // 31 glyphs of a 40-pixel sans take.
  EXPECT_GT(plain->height, px * 0.9f);
  EXPECT_LT(plain->height, px * 2.0f);
  EXPECT_GT(plain->width, 31 * px * 0.3f);
  EXPECT_LT(plain->width, 31 * px * 0.8f);
  // Measure agrees with the bitmap.
  Vec2 m = r.Measure(text, *Fonts::Outlined(), px);
  EXPECT_EQ(int(m.x), outlined->width);
  EXPECT_EQ(int(m.y), outlined->height);

  // Non-empty, and the outline makes it larger: wider, taller and more ink.
  Coverage cp = Measure(*plain), co = Measure(*outlined);
  EXPECT_GT(cp.opaque, 500);
  EXPECT_GT(outlined->width, plain->width);
  EXPECT_GT(outlined->height, plain->height);
  EXPECT_GT(co.opaque, cp.opaque * 1.3);
  // The outline is in its own colour around white glyphs: both kinds of pixel exist.
  int dark = 0, white = 0;
  for (size_t i = 0; i < outlined->rgba.size(); i += 4)
    if (outlined->rgba[i + 3] == 255) (outlined->rgba[i] < 80 ? dark : outlined->rgba[i] > 240 ? white : dark) += 1;
  EXPECT_GT(dark, 100);
  EXPECT_GT(white, 100);

  // The stacked marks of Vietnamese (ế, ờ, ể) reach above plain capitals: the
  // sample is taller in ink than the same letters without marks.
  auto bare = r.Rasterize("Tieng Viet: nguoi choi, diem so", *Fonts::Plain(), px, {1, 1, 1, 1});
  ASSERT_TRUE(bare);
  auto inkTop = [](const UiImage& img) {
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.rgba[(size_t(y) * img.width + x) * 4 + 3] > 128) return y;
    return img.height;
  };
  EXPECT_LT(inkTop(*plain), inkTop(*bare));
}

TEST(TextRaster, MissingFamilyFallsBackWithAWarning) {
  REQUIRE_FONT();
  std::vector<std::string> warnings;
  int hook = Log::AddHook([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Warning) warnings.emplace_back(t);
  });
  std::string path = FindFontFile("No Such Family 123", false);
  Log::RemoveHook(hook);
  EXPECT_FALSE(path.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("No Such Family 123"), std::string::npos);
  SdlTextRasterizer r;
  EXPECT_TRUE(r.Rasterize("điểm", *Fonts::Make("No Such Family 123"), 32, {1, 1, 1, 1}));
}

TEST(TextRaster, UiSystemDrawsTextsAndRasterisesOnlyOnChange) {
  REQUIRE_FONT();
  Engine e;
  Input::Get().SetScreenSize({1080, 1920});
  UiSystem& ui = UiSystem::Get();
  ui.SetTextRasterizer(CreateSdlTextRasterizer());
  Canvas* c = ui::MakeCanvas("hud");
  Text* t = ui::MakeText(c->object(), "score", {0.5f, 0.5f}, {0, 0}, {900, 100}, "điểm số 10", 48, {1, 1, 1, 1},
                         Fonts::Outlined());
  e.Frame(1.0 / 60);
  ASSERT_EQ(ui.drawList.quads.size(), 1u);
  const UiQuad& q = ui.drawList.quads[0];
  ASSERT_TRUE(q.image);
  EXPECT_NEAR(q.max.x - q.min.x, float(q.image->width), 1.0f);  // scale 1: one texel per pixel
  EXPECT_NEAR((q.min.x + q.max.x) * 0.5f, 540, 1.0f);           // centred
  int first = ui.textRasterCount;
  e.RunFor(0.5);
  EXPECT_EQ(ui.textRasterCount, first);  // unchanged text: from the cache
  t->color.a = 0.5f;                     // a fade does not re-rasterise either
  e.Frame(1.0 / 60);
  EXPECT_EQ(ui.textRasterCount, first);
  EXPECT_FLOAT_EQ(ui.drawList.quads[0].color.a, 0.5f);
  t->text = "điểm số 11";
  e.Frame(1.0 / 60);
  EXPECT_EQ(ui.textRasterCount, first + 1);
  // Too long for its rect: shrunk to fit rather than spilling out.
  t->text = std::string(world::kVietnameseSample) + " " + world::kVietnameseSample;
  e.Frame(1.0 / 60);
  const UiQuad& wide = ui.drawList.quads[0];
  EXPECT_LE(wide.max.x - wide.min.x, 900.5f);
  EXPECT_GT(t->preferredWidth, 900);
}

// One face per font file serves every size and outline: a text drawn after
// others at other sizes and outlines comes out as it does from a rasterizer
// that drew nothing else, and measures as before.
TEST(TextRaster, OneFacePerFileDrawsEverySizeAsAFaceOfItsOwnWould) {
  REQUIRE_FONT();
  const std::string text = std::string(world::kVietnameseSample) + "\n12 345";
  struct Ask {
    FontPtr font;
    float px;
  };
  const Ask asks[] = {{Fonts::Outlined(), 29}, {Fonts::Plain(), 48}, {Fonts::Outlined(), 14}, {Fonts::Plain(), 20}};
  SdlTextRasterizer shared;
  ASSERT_TRUE(shared.ready());
  std::vector<UiImagePtr> drawn;
  for (int round = 0; round < 2; ++round)
    for (const Ask& a : asks) drawn.push_back(shared.Rasterize(text, *a.font, a.px, {1, 0.8f, 0.2f, 1}));
  EXPECT_LE(shared.openFaces(), 2u) << "one face per font file, not one per size";
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Ask& a = asks[i % 4];
    SdlTextRasterizer alone;
    UiImagePtr want = alone.Rasterize(text, *a.font, a.px, {1, 0.8f, 0.2f, 1});
    ASSERT_TRUE(drawn[i] && want);
    EXPECT_EQ(drawn[i]->width, want->width) << a.px;
    EXPECT_EQ(drawn[i]->height, want->height) << a.px;
    EXPECT_TRUE(drawn[i]->rgba == want->rgba) << "the pixels at " << a.px << " (draw " << i << ")";
    const Vec2 m = shared.Measure(text, *a.font, a.px);
    EXPECT_EQ(int(m.x), want->width) << a.px;
    EXPECT_EQ(int(m.y), want->height) << a.px;
  }
}
