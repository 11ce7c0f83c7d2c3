// The sky is drawn only where the view can show it: looking down, every ray
// below the horizon, the picture is the fog colour it is cleared to and the
// sky costs no draw; once a ray rises above the horizon the sky is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"

namespace {

TEST(RenderSky, DrawnOnlyWhenARayOfTheViewRisesAboveTheHorizon) {
  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  if (!runtime_test::OpenHidden(window, 160, 120)) GTEST_SKIP() << "No OpenGL context can be made here";
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));
  hb::RenderSettings::Get() = hb::RenderSettings{};
  const hb::Color fog = hb::RenderSettings::Get().fogColor;
  hb::Engine e;
  hb::Camera* camera = e.CreateObject("Camera")->AddComponent<hb::Camera>();
  const int w = window.drawableWidth(), h = window.drawableHeight();
  // Pitch below the horizon (degrees) and whether the top edge of the view
  // rises above it.
  struct Case {
    float pitch;
    bool skyShows;
  };
  for (const Case& c : {Case{80, false}, Case{5, true}}) {
    const hb::Vec3 eye{0, 10, 0};
    const float a = c.pitch * hb::kDeg2Rad;
    camera->transform().SetPosition(eye);
    camera->transform().SetRotation(hb::Quat::LookRotation(hb::Vec3{0, -std::sin(a), std::cos(a)}));
    e.Frame(1.0 / 60);
    renderer.Render(e, w, h, nullptr);
    EXPECT_EQ(renderer.stats.drawCalls, c.skyShows ? 1 : 0) << "pitch " << c.pitch;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer.ReadPixels(w, h, rgba));
    const uint8_t* top = &rgba[(size_t(1) * size_t(w) + size_t(w / 2)) * 4];
    const uint8_t* bottom = &rgba[(size_t(h - 2) * size_t(w) + size_t(w / 2)) * 4];
    // Below the horizon the picture is the fog colour either way.
    EXPECT_NEAR(bottom[0], fog.r * 255, 2) << "pitch " << c.pitch;
    EXPECT_NEAR(bottom[2], fog.b * 255, 2) << "pitch " << c.pitch;
    if (c.skyShows)
      EXPECT_LT(top[0] + 10, int(fog.r * 255)) << "the sky's blue at the top, pitch " << c.pitch;
    else
      EXPECT_NEAR(top[0], fog.r * 255, 2) << "pitch " << c.pitch;
  }
  renderer.Shutdown();
}

}  // namespace
