// Images only the renderer reads (the sprite page, text) give up their pixels
// once uploaded; what is painted on them later must still reach the screen,
// also when the page grows past the texture it was uploaded to, and a renderer
// started after another shut down must still find them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/UiDraw.h"

namespace {

TEST(RenderImages, ASpritePageLetGoAfterUploadTakesNewSpritesAndGrows) {
  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  if (!runtime_test::OpenHidden(window, 240, 80)) GTEST_SKIP() << "No OpenGL context can be made here";
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));
  hb::Engine engine;
  const int w = window.drawableWidth(), h = window.drawableHeight();

  auto solid = [](hb::Color c) { return [c](hb::Painter& p) { p.Fill([](hb::Vec2) { return -1.0f; }, c); }; };
  hb::SpriteAtlas atlas(256, 32);
  ASSERT_TRUE(atlas.Add("red", 24, 24, solid({1, 0, 0, 1})));
  const int uploadedHeight = atlas.page()->height;

  // Each named sprite drawn as a 40-pixel square, left to right, on white.
  auto draw = [&](const std::vector<std::string>& names) {
    hb::UiDrawList ui;
    hb::UiQuad back;
    back.min = {0, 0};
    back.max = {float(w), float(h)};
    ui.quads.push_back(back);
    for (size_t i = 0; i < names.size(); ++i) {
      const hb::SpriteRef* s = atlas.Find(names[i]);
      EXPECT_TRUE(s) << names[i];
      if (!s) continue;
      hb::UiQuad q;
      q.min = {10.0f + 60.0f * float(i), 20};
      q.max = {50.0f + 60.0f * float(i), 60};
      q.image = s->image;
      q.uvMin = s->uvMin;
      q.uvMax = s->uvMax;
      ui.quads.push_back(q);
    }
    renderer.Render(engine, w, h, &ui);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(w, h, rgba));
    return rgba;
  };
  auto colourAt = [&](const std::vector<uint8_t>& rgba, size_t i) {
    const uint8_t* p = &rgba[(size_t(40) * size_t(w) + size_t(30 + 60 * i)) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };

  std::vector<uint8_t> shot = draw({"red"});
  EXPECT_EQ(colourAt(shot, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_TRUE(atlas.page()->pixelsReleased);
  EXPECT_TRUE(atlas.page()->rgba.empty()) << "the page keeps no copy once the texture holds it";

  // One sprite more on the same page, then enough to make it grow.
  ASSERT_TRUE(atlas.Add("green", 24, 24, solid({0, 1, 0, 1})));
  shot = draw({"red", "green"});
  EXPECT_EQ(colourAt(shot, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(colourAt(shot, 1), (std::array<int, 3>{0, 255, 0}));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(atlas.Add("grey" + std::to_string(i), 24, 24, solid({0.5f, 0.5f, 0.5f, 1})));
  ASSERT_TRUE(atlas.Add("blue", 24, 24, solid({0, 0, 1, 1})));
  EXPECT_GT(atlas.page()->height, uploadedHeight);
  shot = draw({"red", "green", "blue"});
  EXPECT_EQ(colourAt(shot, 0), (std::array<int, 3>{255, 0, 0})) << "what the smaller texture held";
  EXPECT_EQ(colourAt(shot, 1), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(colourAt(shot, 2), (std::array<int, 3>{0, 0, 255})) << "painted after the page grew";
  EXPECT_TRUE(atlas.page()->rgba.empty());
  EXPECT_TRUE(atlas.page()->patches.empty());

  // A renderer that shuts down gives the page its pixels back (one more sprite
  // was painted since the last frame): a new renderer shows them all.
  ASSERT_TRUE(atlas.Add("yellow", 24, 24, solid({1, 1, 0, 1})));
  renderer.Shutdown();
  EXPECT_FALSE(atlas.page()->pixelsReleased);
  ASSERT_TRUE(renderer.Init(window.gles()));
  shot = draw({"red", "blue", "yellow"});
  EXPECT_EQ(colourAt(shot, 0), (std::array<int, 3>{255, 0, 0})) << "after a new start";
  EXPECT_EQ(colourAt(shot, 1), (std::array<int, 3>{0, 0, 255})) << "after a new start";
  EXPECT_EQ(colourAt(shot, 2), (std::array<int, 3>{255, 255, 0})) << "painted while no texture held the page";
  renderer.Shutdown();
}

}  // namespace
