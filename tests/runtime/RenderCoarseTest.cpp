// A renderer's coarse model stands in for its mesh only while the object
// looks small: below its height threshold in pixels, judged from the object's
// bounds, its depth in the view and the view's field of view.
#include <gtest/gtest.h>

#include <vector>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"

namespace {

constexpr int kW = 320, kH = 240;

hb::MeshPtr Coloured(hb::Color c) { return hb::Meshes::Merge({{hb::Meshes::Box(), hb::Mat4::Identity(), c}}); }

class RenderCoarse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runtime_test::OpenHidden(window, kW, kH)) GTEST_SKIP() << "No OpenGL context can be made here";
    ASSERT_TRUE(renderer.Init(window.gles()));
    hb::RenderSettings::Get() = hb::RenderSettings{};
    camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
    item = e.CreateObject("Item")->AddComponent<hb::MeshRenderer>(Coloured({0.9f, 0.1f, 0.1f, 1}));
    item->castShadows = false;
  }
  void TearDown() override {
    renderer.Shutdown();
    window.Close();
  }
  // Looks at the unit box from `distance` along -z and tells whether the
  // picture's middle shows the coarse (green) model rather than the fine (red).
  bool ShowsCoarse(float distance) {
    camera->transform().SetPosition({0, 0, -distance});
    camera->transform().SetRotation(hb::Quat::LookRotation({0, 0, 1}));
    e.Frame(1.0 / 60);
    renderer.Render(e, window.drawableWidth(), window.drawableHeight(), nullptr);
    std::vector<uint8_t> rgba;
    const int w = window.drawableWidth(), h = window.drawableHeight();
    EXPECT_TRUE(renderer.ReadPixels(w, h, rgba));
    const uint8_t* p = &rgba[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
    EXPECT_TRUE(p[0] > p[1] + 40 || p[1] > p[0] + 40) << "the box fills the middle";
    return p[1] > p[0];
  }

  runtime_test::OffscreenDriver driver_;
  hb::SdlWindow window;
  hb::GlRenderer renderer;
  hb::Engine e;
  hb::Camera* camera = nullptr;
  hb::MeshRenderer* item = nullptr;
};

TEST_F(RenderCoarse, TheCoarseModelStandsInOnlyWhileTheObjectLooksSmall) {
  item->coarseMesh = Coloured({0.1f, 0.9f, 0.1f, 1});
  item->coarseBelowPixels = 48;
  // The box's bounds' sphere is sqrt(3) across; at 50 degrees a 240-pixel
  // view shows it 1.732 * 2.145 * 120 / depth pixels tall: 48 pixels at a
  // depth of about 9.3.
  struct Case {
    float distance, fieldOfView;
    bool coarse;
  };
  const Case cases[] = {
      {3, 50, false},     // close by: the fine model
      {8.5f, 50, false},  // just above the threshold
      {10.5f, 50, true},  // just below it
      {30, 50, true},     // far off
      {30, 15, false},    // far off, but a narrow view shows it large
  };
  for (const Case& c : cases) {
    camera->fieldOfView = c.fieldOfView;
    EXPECT_EQ(ShowsCoarse(c.distance), c.coarse) << "at " << c.distance << " with " << c.fieldOfView << " degrees";
  }
}

TEST_F(RenderCoarse, WithoutAThresholdOrACoarseModelTheMeshIsDrawn) {
  item->coarseMesh = Coloured({0.1f, 0.9f, 0.1f, 1});
  EXPECT_FALSE(ShowsCoarse(30)) << "no threshold";
  item->coarseMesh = nullptr;
  item->coarseBelowPixels = 48;
  EXPECT_FALSE(ShowsCoarse(30)) << "no coarse model";
}

}  // namespace
