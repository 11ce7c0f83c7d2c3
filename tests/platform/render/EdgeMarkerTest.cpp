// Where the overlay puts a marker for a place out of view: at the inset edge
// toward the place, and not at all while part of what stands there shows.
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"

namespace {

TEST(EdgeMarker, ShowsOnlyForAPlaceWellOutOfViewAndPointsAtIt) {
  const hb::Vec2 screen{720, 1280};
  const float margin = 0.06f * 720;  // of the shorter side
  struct Case {
    const char* what;
    hb::Vec3 seen;  // WorldToScreen: pixels, y down, z > 0 in front
    bool shown;
    hb::Vec2 at, dir;
  };
  const Case cases[] = {
      {"in view", {360, 640, 5}, false, {}, {}},
      {"in view at the edge", {719, 900, 5}, false, {}, {}},
      // A pile standing across the right edge: its point just out of view,
      // half of it on screen. A marker there would cover the half that shows.
      {"just past the right edge", {735, 640, 5}, false, {}, {}},
      {"just past the top edge", {360, -30, 5}, false, {}, {}},
      {"well past the right edge", {1500, 640, 5}, true, {720 - margin, 640}, {1, 0}},
      {"well below", {360, 3000, 5}, true, {360, 1280 - margin}, {0, 1}},
      // Behind the camera the projection mirrors: the marker points away.
      {"behind the camera", {360, 3000, -5}, true, {360, margin}, {0, -1}},
      {"behind, in the middle", {360, 640, -5}, true, {360, 640 + (640 - margin)}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hb::EdgeMarker m;
    ASSERT_EQ(hb::PlaceEdgeMarker(c.seen, screen, m), c.shown);
    if (!c.shown) continue;
    EXPECT_NEAR(m.at.x, c.at.x, 0.01f);
    EXPECT_NEAR(m.at.y, c.at.y, 0.01f);
    EXPECT_NEAR(m.dir.x, c.dir.x, 1e-4f);
    EXPECT_NEAR(m.dir.y, c.dir.y, 1e-4f);
    EXPECT_GT(m.icon, margin) << "the icon reaches past the inset edge's line";
  }
}

// The HUD's bands along the top and bottom keep the markers out of them:
// a marker there would hide under a button or the banner.
TEST(EdgeMarker, KeepsOutOfTheHudsBands) {
  const hb::Vec2 screen{1280, 720};
  const float margin = 0.06f * 720, top = 86, bottom = 95;
  hb::EdgeMarker m;
  ASSERT_TRUE(hb::PlaceEdgeMarker({640, 3000, 5}, screen, m, top, bottom));
  EXPECT_NEAR(m.at.y, 720 - bottom - margin, 0.01f) << "above the bottom strip";
  EXPECT_NEAR(m.at.x, 640, 0.01f);
  ASSERT_TRUE(hb::PlaceEdgeMarker({640, -3000, 5}, screen, m, top, bottom));
  EXPECT_NEAR(m.at.y, top + margin, 0.01f) << "under the top band";
  // Off to the side, the marker slides along the edge within the bands.
  ASSERT_TRUE(hb::PlaceEdgeMarker({5000, 719, 5}, screen, m, top, bottom));
  EXPECT_NEAR(m.at.x, 1280 - margin, 0.01f);
  EXPECT_GT(m.at.y, top + margin);
  EXPECT_LT(m.at.y, 720 - bottom - margin);
  // Bands that leave no room are let go of rather than crossing over.
  ASSERT_TRUE(hb::PlaceEdgeMarker({640, 3000, 5}, screen, m, 400, 400));
  EXPECT_NEAR(m.at.y, 720 - margin, 0.01f);
}

}  // namespace
