// Each batch of meshes is drawn with the cheapest program that draws it
// alike: a batch of which any part may reach the fog is fogged, a swaying one
// sways. And the world is left unshaded only under the UI's opaque panels:
// through a see-through panel, past a turned one's corners and outside a
// clipped one's clip it shows as before.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "HiddenGlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiDraw.h"

namespace {

constexpr int kW = 320, kH = 240;

class RenderMeshPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runtime_test::OpenHidden(window, kW, kH)) GTEST_SKIP() << "No OpenGL context can be made here";
    ASSERT_TRUE(renderer.Init(window.gles()));
    hb::RenderSettings::Get() = hb::RenderSettings{};
    camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
    camera->transform().SetPosition({0, 0, 0});
    camera->transform().SetRotation(hb::Quat::LookRotation({0, 0, 1}));
  }
  void TearDown() override {
    renderer.Shutdown();
    window.Close();
  }
  hb::MeshRenderer* Box(hb::Vec3 at, hb::Vec3 size, hb::Color c, const hb::MeshPtr& mesh = hb::Meshes::Box()) {
    hb::SceneObject* o = e.CreateObject("Box");
    o->transform.SetPosition(at);
    o->transform.localScale = size;
    auto* mr = o->AddComponent<hb::MeshRenderer>(mesh, c);
    mr->castShadows = false;
    return mr;
  }
  std::vector<uint8_t> Frame(const hb::UiDrawList* ui = nullptr) {
    e.Frame(1.0 / 60);
    renderer.Render(e, window.drawableWidth(), window.drawableHeight(), ui);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(window.drawableWidth(), window.drawableHeight(), rgba));
    return rgba;
  }
  std::array<int, 3> At(const std::vector<uint8_t>& rgba, hb::Vec3 world) {
    const hb::Vec3 sp = camera->WorldToScreen(world, {float(kW), float(kH)});
    return At(rgba, int(sp.x), int(sp.y));
  }
  std::array<int, 3> At(const std::vector<uint8_t>& rgba, int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * size_t(window.drawableWidth()) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }

  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  hb::GlRenderer renderer;
  hb::Engine e;
  hb::Camera* camera = nullptr;
};

TEST_F(RenderMeshPrograms, ABatchIsFoggedWhereverAnyOfItReachesTheFog) {
  // One mesh, so one batch: a box close by and one deep in the fog (it
  // begins at 60 and is full at 160).
  const hb::MeshPtr mesh = hb::Meshes::Merge({{hb::Meshes::Box(), hb::Mat4::Identity(), {1, 1, 1, 1}}});
  Box({-1.2f, 0, 6}, {1, 1, 1}, {0.9f, 0.1f, 0.1f, 1}, mesh);
  Box({25, 0, 130}, {20, 20, 2}, {0.9f, 0.1f, 0.1f, 1}, mesh);
  const std::vector<uint8_t> rgba = Frame();
  const std::array<int, 3> near = At(rgba, {-1.2f, 0, 5.4f}), far = At(rgba, {25, 0, 128.9f});
  EXPECT_GT(near[0], near[2] + 50) << "the near box is red";
  EXPECT_GT(far[2], near[2] + 80) << "the far one is fogged";
}

// The ground too: chunks wholly nearer than the fog are drawn without it.
TEST_F(RenderMeshPrograms, TheGroundIsFoggedWhereverItReachesTheFog) {
  auto data = std::make_shared<hb::TerrainData>();
  data->size = {400, 4, 400};
  data->SetHeights(129, std::vector<float>(129 * 129, 0.0f));
  data->layers = {{hb::Color{0.85f, 0.2f, 0.15f, 1}, hb::Color{0.85f, 0.2f, 0.15f, 1}, 3}};
  data->SetAlphamaps(16, std::vector<float>(16 * 16, 1.0f));
  hb::SceneObject* o = e.CreateObject("Terrain");
  o->transform.SetPosition({-200, -2, -200});
  auto* t = o->AddComponent<hb::Terrain>();
  t->terrainData = data;
  t->drawTreesAndFoliage = false;
  camera->transform().SetRotation(hb::Quat::LookRotation({0, -0.12f, 1}));
  const std::vector<uint8_t> rgba = Frame();
  const std::array<int, 3> near = At(rgba, {0, -2, 12}), far = At(rgba, {0, -2, 150});
  EXPECT_GT(near[0], near[2] + 80) << "red ground close by";
  EXPECT_GT(far[2], near[2] + 80) << "fogged far away";
}

TEST_F(RenderMeshPrograms, ASwayingMeshSwaysAndAStillOneStaysStill) {
  hb::MeshRenderer* plant = Box({-1.5f, -1.5f, 8}, {1, 3, 1}, {0.2f, 0.8f, 0.2f, 1});
  plant->sway = true;
  Box({1.5f, -1.5f, 8}, {1, 3, 1}, {0.8f, 0.2f, 0.2f, 1});
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < 2; ++i) {
    e.RunFor(0.6);
    frames.push_back(Frame());
  }
  const bool plantLeft = camera->WorldToScreen({-1.5f, 0, 8}, {float(kW), float(kH)}).x < kW / 2;
  int plantMoved = 0, stillMoved = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (At(frames[0], x, y) == At(frames[1], x, y)) continue;
      ((x < kW / 2) == plantLeft ? plantMoved : stillMoved) += 1;
    }
  EXPECT_GT(plantMoved, 20);
  EXPECT_EQ(stillMoved, 0);
}

TEST_F(RenderMeshPrograms, OpaquePanelsHideTheWorldAndNothingElse) {
  Box({0, 0, 6}, {30, 30, 1}, {0.9f, 0.1f, 0.1f, 1});  // red behind every panel
  hb::UiDrawList ui;
  auto panel = [&](float x0, float y0, float x1, float y1, hb::Color c) -> hb::UiQuad& {
    hb::UiQuad q;
    q.min = {x0, y0};
    q.max = {x1, y1};
    q.color = c;
    ui.quads.push_back(q);
    return ui.quads.back();
  };
  const hb::Color white{1, 1, 1, 1};
  panel(10, 10, 110, 70, white).cornerRadius = 12;  // opaque, rounded
  panel(130, 10, 230, 70, {1, 1, 1, 0.5f});         // see-through
  panel(10, 100, 110, 160, white).angle = 30;       // turned: its corners reach past its box
  ui.clips.push_back({{130, 100}, {180, 160}});
  panel(130, 100, 230, 160, white).clipIndex = 0;  // clipped to its left half
  const std::vector<uint8_t> rgba = Frame(&ui);
  EXPECT_GT(renderer.stats.uiMaskedPixels, 60 * 40) << "the opaque panels keep the world unshaded under them";
  EXPECT_LT(renderer.stats.uiMaskedPixels, 100 * 60 + 60 * 40 + 50 * 60);
  const std::array<int, 3> opaque = At(rgba, 60, 40), through = At(rgba, 180, 40), clippedOut = At(rgba, 210, 130),
                           clippedIn = At(rgba, 150, 130);
  EXPECT_EQ(opaque, (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(clippedIn, (std::array<int, 3>{255, 255, 255}));
  EXPECT_GT(through[0], through[2] + 25) << "red shows through the see-through panel";
  EXPECT_GT(clippedOut[0], clippedOut[2] + 50) << "and outside the clip";
  // Just outside the turned panel's box, where its corner does not reach.
  const std::array<int, 3> beside = At(rgba, 12, 96);
  EXPECT_GT(beside[0], beside[2] + 50);
}

}  // namespace
