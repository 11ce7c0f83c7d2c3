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

// HUD pieces standing at an edge below the bands (the Upgrades button on the
// left, an upright window's round buttons on the right) keep the markers off
// them: each slides along its edge to the nearer free stretch, the two piles'
// markers still apart and in their order, and a marker clear of them stays.
TEST(EdgeMarker, MarkersSlideOffTheHudPiecesAtTheEdge) {
  struct Case {
    const char* what;
    hb::Vec2 screen;
    float top, bottom;
    std::vector<hb::ScreenBox> hud;
    std::vector<hb::Vec2> at;  // where the markers were placed, in order round the edge
    hb::Vec2 clear;            // a marker elsewhere, which must not move
  };
  const float wide = 0.06f * 720, tall = 0.06f * 720;
  const Case cases[] = {
      // The late-game shot: two money markers on the left edge, the upper
      // one touching the Upgrades button's bottom.
      {"wide, the Upgrades button on the left",
       {1280, 720},
       86,
       95,
       {{{16, 185}, {84, 250}}},
       {{wide, 330}, {wide, 272}},
       {1280 - wide, 300}},
      // Both markers right beside the button: one goes above it, one below.
      {"wide, two markers over the button",
       {1280, 720},
       86,
       95,
       {{{16, 185}, {84, 250}}},
       {{wide, 240}, {wide, 200}},
       {640, 720 - 95 - wide}},
      // Upright: the sound, music and language buttons down the right edge
      // below the band, the money pill and Upgrades on the left.
      {"upright, the round buttons on the right",
       {720, 1280},
       154,
       230,
       {{{627, 89}, {702, 164}},
        {{627, 178}, {702, 253}},
        {{627, 268}, {702, 343}},
        {{18, 132}, {272, 201}},
        {{23, 270}, {123, 370}}},
       {{720 - tall, 260}, {720 - tall, 300}},
       {tall, 800}},
  };
  auto touches = [](const hb::EdgeMarker& m, const hb::ScreenBox& b) {
    const float r = m.icon * 0.59f;  // its backing disc
    return m.at.x - r < b.max.x && m.at.x + r > b.min.x && m.at.y - r < b.max.y && m.at.y + r > b.min.y;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float icon = 0.06f * std::min(c.screen.x, c.screen.y) * 1.1f;
    std::vector<hb::EdgeMarker> ms;
    for (hb::Vec2 at : c.at) ms.push_back({at, at.x < c.screen.x * 0.5f ? hb::Vec2{-1, 0} : hb::Vec2{1, 0}, icon});
    ms.push_back({c.clear, {0, 1}, icon});
    const std::vector<hb::EdgeMarker> before = ms;
    bool touchedBefore = false;
    for (const hb::EdgeMarker& m : before)
      for (const hb::ScreenBox& b : c.hud) touchedBefore = touchedBefore || touches(m, b);
    ASSERT_TRUE(touchedBefore) << "the case: a marker on a HUD piece";
    hb::SpreadEdgeMarkers(ms, c.screen, c.top, c.bottom, c.hud);
    for (size_t i = 0; i < ms.size(); ++i) {
      SCOPED_TRACE(i);
      for (const hb::ScreenBox& b : c.hud) EXPECT_FALSE(touches(ms[i], b)) << "at " << ms[i].at.x << ", " << ms[i].at.y;
      EXPECT_EQ(ms[i].at.x, before[i].at.x) << "on the same side";
      EXPECT_GT(ms[i].at.y, c.top) << "below the top band";
      EXPECT_EQ(ms[i].dir.x, before[i].dir.x);
      EXPECT_EQ(ms[i].dir.y, before[i].dir.y);
      EXPECT_LT(std::fabs(ms[i].at.y - before[i].at.y), 0.3f * c.screen.y) << "near where it was";
    }
    EXPECT_GE(std::fabs(ms[0].at.y - ms[1].at.y), icon * 1.2f - 0.01f) << "apart";
    EXPECT_EQ(ms.back().at.y, c.clear.y) << "the marker clear of the HUD stays";
  }
  // A HUD piece along a whole edge leaves the markers where they were.
  std::vector<hb::EdgeMarker> ms{{{wide, 300}, {-1, 0}, 0.06f * 720 * 1.1f}};
  hb::SpreadEdgeMarkers(ms, {1280, 720}, 0, 0, {{{0, 0}, {1280, 720}}});
  EXPECT_EQ(ms[0].at.y, 300);
}

}  // namespace
