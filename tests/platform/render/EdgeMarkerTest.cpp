// Where the overlay puts a marker for a place out of view: at the inset edge
// toward the place, and not at all while part of what stands there shows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// Two piles off the same side get markers side by side along that edge, not
// one over the other; a marker elsewhere stays where it was.
TEST(EdgeMarker, MarkersOffTheSameSideStandApart) {
  const hb::Vec2 screen{720, 1280};
  const float margin = 0.06f * 720;
  std::vector<hb::EdgeMarker> ms(3);
  ASSERT_TRUE(hb::PlaceEdgeMarker({-900, 700, 5}, screen, ms[0]));
  ASSERT_TRUE(hb::PlaceEdgeMarker({-900, 690, 5}, screen, ms[1]));
  ASSERT_TRUE(hb::PlaceEdgeMarker({2000, 300, 5}, screen, ms[2]));
  const std::vector<hb::EdgeMarker> before = ms;
  ASSERT_LT(hb::Distance(hb::Vec3{ms[0].at.x, ms[0].at.y, 0}, hb::Vec3{ms[1].at.x, ms[1].at.y, 0}), ms[0].icon)
      << "the case: the two overlap";
  hb::SpreadEdgeMarkers(ms, screen);
  for (const hb::EdgeMarker& m : ms)
    EXPECT_TRUE(std::fabs(m.at.x - margin) < 0.01f || std::fabs(m.at.x - (720 - margin)) < 0.01f) << "on a side";
  EXPECT_NEAR(ms[0].at.x, margin, 0.01f);
  EXPECT_NEAR(ms[1].at.x, margin, 0.01f);
  EXPECT_GE(std::fabs(ms[0].at.y - ms[1].at.y), ms[0].icon * 1.2f - 0.01f);
  EXPECT_GT(ms[0].at.y, ms[1].at.y) << "in their order along the edge";
  EXPECT_EQ(ms[2].at.x, before[2].at.x);
  EXPECT_EQ(ms[2].at.y, before[2].at.y);
  for (size_t i = 0; i < ms.size(); ++i) {
    EXPECT_EQ(ms[i].dir.x, before[i].dir.x);
    EXPECT_EQ(ms[i].dir.y, before[i].dir.y);
  }
}

}  // namespace
