// Renders the gameplay scene offscreen and checks that a picture came out.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/gl/GlRenderer.h"
#include "world/Sections.h"

namespace {

// Desktop OpenGL, and OpenGL ES forced (the path phones and browsers take).
class RenderSmoke : public ::testing::TestWithParam<bool> {};

TEST_P(RenderSmoke, GameplaySceneRendersANonBlankPicture) {
  const bool es = GetParam();
  // Set for this test only: programs the other tests start must not inherit them.
  runtime_test::OffscreenDriver driver;
  if (es) setenv("HB_FORCE_GLES", "1", 1);
  struct Restore {
    bool es;
    ~Restore() {
      if (es) unsetenv("HB_FORCE_GLES");
    }
  } restore{es};
  hb::SdlWindow window;
  if (!runtime_test::OpenHidden(window, 320, 180)) {
    GTEST_SKIP() << (es ? "No OpenGL ES 3.0 context can be made here"
                        : "No OpenGL 3.3 or GLES 3.0 context can be made here: nothing to render with");
  }
  if (es) {
    EXPECT_TRUE(window.gles());
  }
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));

  hb::Engine engine;
  world::RegisterScenes(engine);
  engine.LoadScene("Haybrook");
  const int w = window.drawableWidth(), h = window.drawableHeight();
  for (int i = 0; i < 5; ++i) {
    engine.Frame(1.0 / 60);
    renderer.Render(engine, w, h, nullptr);
  }
  EXPECT_GT(renderer.stats.meshesDrawn, 20);
  EXPECT_GT(renderer.stats.meshesCulled, 0) << "props outside the view are culled";
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(renderer.ReadPixels(w, h, rgba));
  ASSERT_EQ(rgba.size(), size_t(w) * size_t(h) * 4);

  // Non-uniform: many colours, and neither the clear colour nor black alone.
  std::set<uint32_t> colours;
  size_t black = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    if (rgba[i] < 8 && rgba[i + 1] < 8 && rgba[i + 2] < 8) ++black;
  }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_LT(black, size_t(w) * size_t(h) / 4);
  // Grass around the shop (the player starts inside it) fills much of the
  // picture: green is the strongest channel there.
  size_t green = 0, samples = 0;
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) {
      const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      ++samples;
      if (p[1] > p[0] + 10 && p[1] > p[2] + 10) ++green;
    }
  EXPECT_GT(green, samples / 5);
  renderer.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderSmoke, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGLES" : "OpenGL"; });

}  // namespace
