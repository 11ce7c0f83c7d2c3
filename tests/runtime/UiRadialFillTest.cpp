// A radial fill is drawn as the sector alone (a fan to the quad's edge): the
// picture must be the sector exactly, corners included, turned or not. A rays
// fill is its wedges alone, inside the inscribed circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "HiddenGlWindow.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiDraw.h"

namespace {

TEST(UiRadialFill, OnlyTheSectorClockwiseFromTheTopIsFilled) {
  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  if (!runtime_test::OpenHidden(window, 200, 200)) GTEST_SKIP() << "No OpenGL context can be made here";
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));
  hb::Engine engine;
  const int w = window.drawableWidth(), h = window.drawableHeight();
  // With 0.3 of the shorter side, a corner of the turned quad lies 0.3 * 1.414 = 0.424 of that
  // side from the centre, so it stays in the window, and so does the farthest sample at 0.405.
  const float cx = w * 0.5f, cy = h * 0.5f, half = std::min(w, h) * 0.3f;

  // The second pass catches a turn that is ignored: the sample at 350 then lands at 20 on screen,
  // which an unturned sector would fill.
  for (float angle : {0.0f, 30.0f}) {
    hb::UiDrawList ui;
    hb::UiQuad full;  // a white backdrop, so "not filled" reads as white
    full.min = {0, 0};
    full.max = {float(w), float(h)};
    ui.quads.push_back(full);
    hb::UiQuad q;
    q.min = {cx - half, cy - half};
    q.max = {cx + half, cy + half};
    q.color = {0.9f, 0.1f, 0.1f, 1};
    q.fill = hb::UiFill::Radial;
    q.fillAmount = 0.375f;  // 135 degrees
    q.angle = angle;
    ui.quads.push_back(q);
    renderer.Render(engine, w, h, &ui);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer.ReadPixels(w, h, rgba));
    // Clockwise from the top on screen (y down), in the quad's own turned frame.
    auto red = [&](float deg, float dist) {
      // Turning the sample with the quad keeps `deg` naming the same point of the quad: 45 with a
      // turn of 30 is read at 75 on screen.
      float a = (deg + angle) * hb::kDeg2Rad;
      int x = int(cx + std::sin(a) * dist), y = int(cy - std::cos(a) * dist);
      const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // The fill is about 230 red and 26 green; white has as much red, so the green limit is what
      // tells them apart.
      return p[0] > 180 && p[1] < 100;
    };
    // The samples at 10 and 125 here, and at 350 and 145 below, keep 10 degrees from the sector's
    // two edges, so edge pixels decide nothing.
    for (float deg : {10.0f, 45.0f, 90.0f, 125.0f}) EXPECT_TRUE(red(deg, half * 0.6f)) << deg << " at " << angle;
    // At 45 degrees this is 0.95 of `half` along each axis: inside the square but outside its
    // inscribed circle, so a round pie would fail.
    EXPECT_TRUE(red(45.0f, half * 1.35f)) << "the quad's corner inside the sector, at " << angle;
    for (float deg : {145.0f, 200.0f, 300.0f, 350.0f}) EXPECT_FALSE(red(deg, half * 0.6f)) << deg << " at " << angle;
    EXPECT_FALSE(red(135.0f + 45.0f, half * 1.35f)) << "a corner outside it, at " << angle;
  }
  renderer.Shutdown();
}

TEST(UiRadialFill, RaysCoverTheirWedgesInsideTheCircleOnly) {
  runtime_test::OffscreenDriver driver;
  hb::SdlWindow window;
  if (!runtime_test::OpenHidden(window, 200, 200)) GTEST_SKIP() << "No OpenGL context can be made here";
  hb::GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(window.gles()));
  hb::Engine engine;
  const int w = window.drawableWidth(), h = window.drawableHeight();
  const float cx = w * 0.5f, cy = h * 0.5f, half = std::min(w, h) * 0.4f;
  for (float angle : {0.0f, 10.0f}) {
    hb::UiDrawList ui;
    hb::UiQuad full;  // a white backdrop
    full.min = {0, 0};
    full.max = {float(w), float(h)};
    ui.quads.push_back(full);
    hb::UiQuad q;
    q.min = {cx - half, cy - half};
    q.max = {cx + half, cy + half};
    q.color = {0.9f, 0.1f, 0.1f, 1};
    q.fill = hb::UiFill::Rays;
    q.rays = 8;           // every 45 degrees from the top
    q.fillAmount = 0.5f;  // each 22.5 degrees wide
    q.angle = angle;
    ui.quads.push_back(q);
    renderer.Render(engine, w, h, &ui);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer.ReadPixels(w, h, rgba));
    auto red = [&](float deg, float dist) {
      float a = (deg + angle) * hb::kDeg2Rad;
      int x = int(cx + std::sin(a) * dist), y = int(cy - std::cos(a) * dist);
      const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      return p[0] > 180 && p[1] < 100;
    };
    for (float deg : {0.0f, 45.0f, 90.0f, 180.0f, 315.0f}) {
      EXPECT_TRUE(red(deg, half * 0.5f)) << "a wedge's middle at " << deg << ", turned " << angle;
      // A wedge reaches 11.25 degrees to each side of its middle, so 8 is still inside, while 22.5
      // is the middle of the gap.
      EXPECT_TRUE(red(deg + 8, half * 0.8f)) << "inside its side at " << deg << ", turned " << angle;
      EXPECT_FALSE(red(deg + 22.5f, half * 0.6f)) << "the gap after " << deg << ", turned " << angle;
      // Only 45 and 315 test the circle itself, as the quad goes on to 1.41 of `half` there; at
      // the other angles the quad has ended too.
      EXPECT_FALSE(red(deg, half * 1.05f)) << "past the circle at " << deg << ", turned " << angle;
    }
  }
  renderer.Shutdown();
}

}  // namespace
