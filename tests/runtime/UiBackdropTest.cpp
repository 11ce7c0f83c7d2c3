// A see-through backdrop over the whole window (behind a popup) is not
// blended over every pixel: what lies under it is drawn already dimmed. The
// picture must be the one blending gives, under the backdrop (a mesh, the
// ground, a billboard, the sky, HUD quads plain and textured) and over it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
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
  const hb::Vec3 eye{0, 2.5f, -8};  // low enough to see the sky at the top
  camera->transform().SetPosition(eye);
  camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{0, 0, 0} - eye));
  e.CreateObject("Box")->AddComponent<hb::MeshRenderer>(hb::Meshes::Box(), hb::Color{0.9f, 0.6f, 0.2f, 1});
  auto ground = std::make_shared<hb::TerrainData>();
  ground->size = {40, 10, 40};
  ground->SetHeights(33, std::vector<float>(33 * 33, 0.0f));
  ground->layers = {{hb::Color{0.3f, 0.8f, 0.3f, 1}, hb::Color{0.35f, 0.75f, 0.3f, 1}, 3}};
  ground->SetAlphamaps(16, std::vector<float>(16 * 16, 1.0f));
  hb::SceneObject* terrain = e.CreateObject("Terrain");
  terrain->transform.SetPosition({-20, -0.5f, -18});
  terrain->AddComponent<hb::Terrain>()->terrainData = ground;
  hb::SceneObject* sign = e.CreateObject("Sign");
  sign->transform.SetPosition({-2.5f, 1, 0});
  auto* billboard = sign->AddComponent<hb::Billboard>();
  billboard->size = 1.5f;
  billboard->color = {0.9f, 0.9f, 1, 1};
  auto tile = std::make_shared<hb::UiImage>();
  tile->width = tile->height = 2;
  tile->rgba = {40, 200, 220, 255, 40, 200, 220, 255, 40, 200, 220, 255, 40, 200, 220, 255};
  const int w = window.drawableWidth(), h = window.drawableHeight();
  const float fw = float(w), fh = float(h);

  // x, y of the pixels looked at: the box, the ground, the billboard, the sky
  // at the top, a plain and a textured HUD quad under the backdrop, and a
  // quad over it.
  auto on = [&](hb::Vec3 p) {
    const hb::Vec3 sp = camera->WorldToScreen(p, {fw, fh});
    return std::array<int, 2>{int(sp.x), int(sp.y)};
  };
  const std::array<std::array<int, 2>, 7> at = {
      {on({0, 0.3f, 0}), on({3, -0.5f, -2}), on({-2.5f, 1, 0}), {w / 2, 2}, {10, 10}, {w - 10, 10}, {10, h - 10}}};
  auto picture = [&](float backdropBottom) {
    hb::UiDrawList ui;
    ui.quads.push_back(Quad({0, 0}, {20, 20}, {1, 1, 1, 0.8f}));
    ui.quads.push_back(Quad({fw - 20, 0}, {fw, 20}, {1, 0.9f, 0.8f, 1}, tile));
    // Ending a hair above the bottom it still covers every pixel, but is no
    // longer a backdrop over the whole window: blended as any quad.
    ui.quads.push_back(Quad({0, 0}, {fw, backdropBottom}, {0.05f, 0.1f, 0.3f, 0.6f}));
    ui.quads.push_back(Quad({0, fh - 20}, {20, fh}, {0.2f, 0.9f, 0.3f, 1}));
    e.Frame(1.0 / 60);
    renderer.Render(e, w, h, &ui);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(w, h, rgba));
    std::array<std::array<int, 3>, 7> px{};
    for (size_t i = 0; i < at.size(); ++i) {
      const uint8_t* p = &rgba[(size_t(at[i][1]) * size_t(w) + size_t(at[i][0])) * 4];
      px[i] = {p[0], p[1], p[2]};
    }
    return px;
  };
  const char* what[] = {"the box",          "the ground",          "the billboard",   "the sky",
                        "a plain HUD quad", "a textured HUD quad", "the quad over it"};
  const auto folded = picture(fh);
  const auto blended = picture(fh - 0.01f);
  const auto bare = picture(0);
  for (size_t i = 0; i < at.size(); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(folded[i][c], blended[i][c], 2) << what[i] << ", channel " << c;
  // The backdrop changes what is under it, and only that.
  auto off = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
  };
  for (size_t i = 0; i + 1 < at.size(); ++i) EXPECT_GT(off(folded[i], bare[i]), 40) << what[i] << " is not dimmed";
  EXPECT_LE(off(folded.back(), bare.back()), 4) << "the quad over the backdrop is dimmed";
  renderer.Shutdown();
}

}  // namespace
