// Ground hidden for good under a floor can be cut out of the terrain's
// drawing: flat ground leaves the holes' cells out, with no crack anywhere
// around them or along the chunks' edges, and hilly ground is drawn whole.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HiddenGlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Terrain.h"
#include "platform/render/gl/GlRenderer.h"

namespace {

constexpr int kW = 320, kH = 320;

class RenderGroundHoles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runtime_test::OpenHidden(window, kW, kH)) GTEST_SKIP() << "No OpenGL context can be made here";
    ASSERT_TRUE(renderer.Init(window.gles()));
    hb::RenderSettings::Get() = hb::RenderSettings{};
    camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
    camera->transform().SetPosition({0, 50, -1});
    camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{0, -50, 1}));
  }
  void TearDown() override {
    renderer.Shutdown();
    window.Close();
  }
  // A red 40 x 40 terrain of 4 x 4 chunks centred on the origin, flat or
  // rolling, with holes: one across four chunks, one inside a chunk, one at
  // the terrain's edge (local x, z).
  void Terrain(bool flat) {
    auto data = std::make_shared<hb::TerrainData>();
    data->size = {40, 4, 40};
    std::vector<float> h(129 * 129, 0.0f);
    if (!flat)
      for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x) h[size_t(z * 129 + x)] = 0.02f * float((x * 7 + z * 3) % 5);
    data->SetHeights(129, std::move(h));
    data->layers = {{hb::Color{0.85f, 0.2f, 0.15f, 1}, hb::Color{0.85f, 0.2f, 0.15f, 1}, 3}};
    data->SetAlphamaps(16, std::vector<float>(16 * 16, 1.0f));
    for (const hb::TerrainData::Hole& hole : holes) data->CutHole(hole.minX, hole.minZ, hole.maxX, hole.maxZ);
    hb::SceneObject* o = e.CreateObject("Terrain");
    o->transform.SetPosition({-20, 0, -20});
    auto* t = o->AddComponent<hb::Terrain>();
    t->terrainData = data;
    t->drawTreesAndFoliage = false;
  }
  std::vector<uint8_t> Frame() {
    e.Frame(1.0 / 60);
    renderer.Render(e, window.drawableWidth(), window.drawableHeight(), nullptr);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer.ReadPixels(window.drawableWidth(), window.drawableHeight(), rgba));
    return rgba;
  }
  hb::Vec3 Screen(float localX, float localZ) {
    return camera->WorldToScreen({localX - 20, 0, localZ - 20},
                                 {float(window.drawableWidth()), float(window.drawableHeight())});
  }
  // Whether a screen point lies within `margin` pixels of a hole.
  bool NearAHole(int x, int y, float margin) {
    for (const hb::TerrainData::Hole& hole : holes) {
      const hb::Vec3 a = Screen(hole.minX, hole.minZ), b = Screen(hole.maxX, hole.maxZ);
      if (float(x) >= std::min(a.x, b.x) - margin && float(x) <= std::max(a.x, b.x) + margin &&
          float(y) >= std::min(a.y, b.y) - margin && float(y) <= std::max(a.y, b.y) + margin)
        return true;
    }
    return false;
  }
  static bool Ground(const uint8_t* p) { return p[0] > p[2] + 60; }

  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  hb::GlRenderer renderer;
  hb::Engine e;
  hb::Camera* camera = nullptr;
  std::vector<hb::TerrainData::Hole> holes{{12, 8, 27, 13}, {32, 32, 36, 36.5f}, {0, 20, 3, 25}};
};

TEST_F(RenderGroundHoles, FlatGroundLeavesTheHolesOutWithNoCrackAroundThem) {
  Terrain(true);
  const std::vector<uint8_t> rgba = Frame();
  const int w = window.drawableWidth(), h = window.drawableHeight();
  for (const hb::TerrainData::Hole& hole : holes) {
    const hb::Vec3 mid = Screen((hole.minX + hole.maxX) * 0.5f, (hole.minZ + hole.maxZ) * 0.5f);
    const uint8_t* p = &rgba[(size_t(mid.y) * size_t(w) + size_t(mid.x)) * 4];
    EXPECT_FALSE(Ground(p)) << "the ground is left out in the hole at " << hole.minX << ", " << hole.minZ;
  }
  // Everywhere else over the terrain (a few pixels in from its edges, which
  // the slightly tilted view draws a little askew): the ground, not the clear
  // colour a crack would show.
  const hb::Vec3 lo = Screen(0, 0), hi = Screen(40, 40);
  int cracks = 0, checked = 0;
  for (int y = int(std::min(lo.y, hi.y)) + 4; y < int(std::max(lo.y, hi.y)) - 4; ++y)
    for (int x = int(std::min(lo.x, hi.x)) + 4; x < int(std::max(lo.x, hi.x)) - 4; ++x) {
      if (x < 0 || y < 0 || x >= w || y >= h || NearAHole(x, y, 2)) continue;
      ++checked;
      if (!Ground(&rgba[(size_t(y) * size_t(w) + size_t(x)) * 4])) ++cracks;
    }
  EXPECT_GT(checked, w * h / 4);
  EXPECT_EQ(cracks, 0) << "pixels of other colour than the ground";
}

TEST_F(RenderGroundHoles, HillyGroundIsDrawnWhole) {
  Terrain(false);
  const std::vector<uint8_t> rgba = Frame();
  const int w = window.drawableWidth();
  for (const hb::TerrainData::Hole& hole : holes) {
    const hb::Vec3 mid = Screen((hole.minX + hole.maxX) * 0.5f, (hole.minZ + hole.maxZ) * 0.5f);
    EXPECT_TRUE(Ground(&rgba[(size_t(mid.y) * size_t(w) + size_t(mid.x)) * 4]))
        << "hills keep their ground in the hole at " << hole.minX << ", " << hole.minZ;
  }
}

}  // namespace
