// The nearest-polygon search that asks a small box first answers exactly as
// Detour's search over the whole reach does: the same polygon and the same
// point, bit for bit, on a tiled mesh with obstacles and a deck over the
// ground (so points stand over two polygons at once), for every reach the
// game uses and a few more.
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/nav/NearestPoly.h"

using namespace hb;

TEST(NearestPoly, AnswersAsTheWideSearchDoes) {
  Engine e;
  auto box = [&](Vec3 at, Vec3 size, bool walk) {
    SceneObject* o = e.CreateObject("box");
    o->transform.localPosition = at;
    if (walk)
      o->AddComponent<NavSurface>()->size = size;
    else
      o->AddComponent<NavObstacle>()->size = size;
  };
  box({0, -0.1f, 0}, {40, 0.2f, 40}, true);
  box({6, 2.4f, -6}, {8, 0.2f, 8}, true);  // a deck 2.5 over the ground
  box({-8, 1, 4}, {2, 2, 9}, false);
  box({12.8f, 1, 0}, {1, 2, 1}, false);
  box({0, 1, -12.8f}, {6, 2, 1}, false);
  NavWorld& nav = e.System<NavWorld>();
  ASSERT_TRUE(nav.Bake());
  const dtNavMeshQuery* q = nav.meshQuery();
  ASSERT_NE(q, nullptr);
  dtQueryFilter filter;
  const float climb = nav.settings.agentMaxClimb;
  const float reaches[][3] = {{5, 5, 5}, {1, 3, 1}, {2, 0.5f, 2}, {0.5f, 5, 0.5f}, {1.2f, 1.2f, 1.2f}};
  Random::Seed(7);
  int wideOnly = 0, found = 0;
  for (int i = 0; i < 3000; ++i) {
    const float p[3] = {Random::Range(-26.0f, 26.0f), Random::Range(-3.0f, 5.5f), Random::Range(-26.0f, 26.0f)};
    for (const auto& reach : reaches) {
      dtPolyRef want = 0, got = 0;
      float wantAt[3] = {0, 0, 0}, gotAt[3] = {0, 0, 0};
      ASSERT_TRUE(dtStatusSucceed(q->findNearestPoly(p, reach, &filter, &want, wantAt)));
      ASSERT_TRUE(dtStatusSucceed(NearestPoly(*q, p, reach, filter, climb, &got, gotAt)));
      ASSERT_EQ(got, want) << "point " << i << " reach " << reach[0] << "," << reach[1] << "," << reach[2];
      ASSERT_EQ(std::memcmp(gotAt, wantAt, sizeof gotAt), 0) << "point " << i;
      found += want != 0;
      // How often the answer lay beyond the small box (the search must then
      // have gone wide): both kinds occur.
      wideOnly += want != 0 && (std::fabs(wantAt[0] - p[0]) > 1 || std::fabs(wantAt[2] - p[2]) > 1);
    }
  }
  EXPECT_GT(found, 3000);
  EXPECT_GT(wideOnly, 300);
}
