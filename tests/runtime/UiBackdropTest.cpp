// A see-through backdrop over the whole window (behind a popup) is not
// blended over every pixel: what lies under it is drawn already dimmed. The
// picture must be the one blending gives, under the backdrop (world, sky,
// HUD quads plain and textured) and over it, in the game's shading and the
// plain one.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiDraw.h"

namespace {

constexpr int kW = 240, kH = 180;

hb::UiQuad Quad(hb::Vec2 min, hb::Vec2 max, hb::Color c, hb::UiImagePtr image = nullptr) {
  hb::UiQuad q;
  q.min = min;
  q.max = max;
  q.color = c;
  q.image = std::move(image);
  return q;
}

TEST(UiBackdrop, UnderAndOverItThePictureIsTheBlendedOne) {
  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  if (!runtime_test::OpenHidden(window, kW, kH)) GTEST_SKIP() << "No OpenGL context can be made here";
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));
  hb::RenderSettings::Get() = hb::RenderSettings{};
  hb::Engine e;
  hb::Camera* camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
  const hb::Vec3 eye{0, 6, -8};
  camera->transform().SetPosition(eye);
  camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{0, 0, 0} - eye));
  e.CreateObject("Box")->AddComponent<hb::MeshRenderer>(hb::Meshes::Box(), hb::Color{0.9f, 0.6f, 0.2f, 1});
  auto tile = std::make_shared<hb::UiImage>();
  tile->width = tile->height = 2;
  tile->rgba = {40, 200, 220, 255, 40, 200, 220, 255, 40, 200, 220, 255, 40, 200, 220, 255};
  const int w = window.drawableWidth(), h = window.drawableHeight();
  const float fw = float(w), fh = float(h);

  // x, y of the pixels looked at: the box, the sky above it, a plain and a
  // textured HUD quad under the backdrop, and a quad over it.
  const std::array<std::array<int, 2>, 5> at = {{{w / 2, h / 2}, {w / 2, 4}, {10, 10}, {w - 10, 10}, {10, h - 10}}};
  auto picture = [&](bool plain, float backdropBottom) {
    hb::UiDrawList ui;
    ui.quads.push_back(Quad({0, 0}, {20, 20}, {1, 1, 1, 0.8f}));
    ui.quads.push_back(Quad({fw - 20, 0}, {fw, 20}, {1, 0.9f, 0.8f, 1}, tile));
    // Ending a hair above the bottom it still covers every pixel, but is no
    // longer a backdrop over the whole window: blended as any quad.
    ui.quads.push_back(Quad({0, 0}, {fw, backdropBottom}, {0.05f, 0.1f, 0.3f, 0.6f}));
    ui.quads.push_back(Quad({0, fh - 20}, {20, fh}, {0.2f, 0.9f, 0.3f, 1}));
    renderer.plainShading = plain;
    e.Frame(1.0 / 60);
    renderer.Render(e, w, h, &ui);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(w, h, rgba));
    std::array<std::array<int, 3>, 5> px{};
    for (size_t i = 0; i < at.size(); ++i) {
      const uint8_t* p = &rgba[(size_t(at[i][1]) * size_t(w) + size_t(at[i][0])) * 4];
      px[i] = {p[0], p[1], p[2]};
    }
    return px;
  };
  const char* what[] = {"the box", "the sky", "a plain HUD quad", "a textured HUD quad", "the quad over it"};
  for (bool plain : {false, true}) {
    const auto folded = picture(plain, fh);
    const auto blended = picture(plain, fh - 0.01f);
    const auto bare = picture(plain, 0);
    for (size_t i = 0; i < at.size(); ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(folded[i][c], blended[i][c], 2) << what[i] << ", channel " << c << (plain ? ", plain" : "");
    // The backdrop changes what is under it, and only that.
    auto off = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
      return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    for (size_t i = 0; i < 4; ++i)
      EXPECT_GT(off(folded[i], bare[i]), 40) << what[i] << " is not dimmed" << (plain ? ", plain" : "");
    EXPECT_LE(off(folded[4], bare[4]), 4) << "the quad over the backdrop is dimmed";
  }
  renderer.Shutdown();
}

}  // namespace
