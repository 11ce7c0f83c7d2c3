// The crowd's cheaper upkeep must not change where anybody walks: the same
// busy yard is run with and without it and every position compared bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"

using namespace hb;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A 24 x 24 yard of walls and pillars: walkers crossing it meet each other
// near walls, where avoidance reads the walls.
// Each walker goes to a random point, waits there a random while (standing
// in the crowd) and goes on; a few share one spot, as a line's head does.
struct BusyYard {
  Engine e;
  std::vector<NavAgent*> walkers;
  std::vector<float> waits;
  std::mt19937 rng{7};

  explicit BusyYard(bool lazy) {
    e.System<NavWorld>().lazyBoundaries = lazy;
    SceneObject* g = e.CreateObject("ground");
    g->transform.localPosition = {0, -0.1f, 0};
    g->AddComponent<NavSurface>()->size = {24, 0.2f, 24};
    // A wall across the middle and a grid of pillars: more wall edges within
    // an agent's collision range than its boundary keeps.
    std::vector<std::pair<Vec3, Vec3>> blocks = {{{0, 1, 0}, {1, 2, 14}}};
    for (float x = -8; x <= 8; x += 4)
      for (float z = -8; z <= 8; z += 4)
        if (x != 0) blocks.push_back({{x + 0.5f, 1, z}, {0.8f, 2, 0.8f}});
    for (const auto& [at, size] : blocks) {
      SceneObject* o = e.CreateObject("block");
      o->transform.localPosition = at;
      o->AddComponent<NavObstacle>()->size = size;
    }
    for (int i = 0; i < 24; ++i) {
      SceneObject* o = e.CreateObject("walker");
      o->transform.localPosition = Point();
      NavAgent* a = o->AddComponent<NavAgent>();
      a->speed = 2.5f + 0.1f * float(i % 10);
      a->separationWeight = i % 3 == 0 ? 0.0f : 2.0f;
      walkers.push_back(a);
      waits.push_back(0);
    }
  }
  Vec3 Point() {
    std::uniform_real_distribution<float> u(-11, 11);
    float x = u(rng), z = u(rng);
    if (rng() % 4 == 0) x = -9, z = -9;  // a shared spot
    return {x, 0, z};
  }
  void Frame() {
    for (size_t i = 0; i < walkers.size(); ++i) {
      NavAgent* a = walkers[i];
      bool standing = a->remainingDistance() <= 0.3f && !a->pathPending();
      if (a->destination() == Vec3{} && !a->pathPending()) standing = true;
      if (!standing) continue;
      waits[i] -= float(kFrame);
      if (waits[i] > 0) continue;
      a->stoppingDistance = rng() % 2 ? 0.0f : 0.3f;
      a->SetDestination(Point());
      waits[i] = float(rng() % 120) / 60.0f;
    }
    e.Frame(kFrame);
  }
};

std::vector<float> Walk(bool lazy, int frames) {
  BusyYard y(lazy);
  std::vector<float> out;
  for (int f = 0; f < frames; ++f) {
    y.Frame();
    for (NavAgent* a : y.walkers) {
      Vec3 p = a->transform().position(), v = a->velocity();
      out.insert(out.end(), {p.x, p.y, p.z, v.x, v.z});
    }
  }
  return out;
}

}  // namespace

TEST(CrowdUpkeep, StandInBoundariesLeaveEveryStepAsDetourWalksIt) {
  const int frames = 60 * 40;
  std::vector<float> lazy = Walk(true, frames), full = Walk(false, frames);
  ASSERT_EQ(lazy.size(), full.size());
  const size_t perFrame = lazy.size() / frames;
  for (size_t i = 0; i < lazy.size(); ++i)
    ASSERT_EQ(std::memcmp(&lazy[i], &full[i], sizeof(float)), 0)
        << "frame " << i / perFrame << ", walker " << (i % perFrame) / 5 << ": " << lazy[i] << " vs " << full[i];
}

namespace {

struct OpenGround {
  Engine e;
  explicit OpenGround(Vec3 turn = {}) {
    SceneObject* g = e.CreateObject("ground");
    g->transform.localPosition = {0, -0.1f, 0};
    g->transform.localRotation = Quat::Euler(turn);
    g->AddComponent<NavSurface>()->size = {16, 0.2f, 10};
  }
  NavAgent* Walker(Vec3 p) {
    SceneObject* o = e.CreateObject("walker");
    o->transform.localPosition = p;
    return o->AddComponent<NavAgent>();
  }
  void Run(float seconds) {
    for (int f = 0; f < int(seconds * 60); ++f) e.Frame(kFrame);
  }
};

}  // namespace

// A walker that already faces its way, or one that stands, is left alone by
// the crowd's read-back; other code turning or nudging it, or its parent, must
// still be undone. One walker is a root object, one hangs under a group.
// (Nudges stay below what the crowd takes for a move, which re-places it.)
TEST(CrowdUpkeep, ObjectsTurnedOrNudgedWhileFacingTheirWayOrStandingAreTakenBack) {
  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "under a group" : "a root object");
    OpenGround y;
    NavAgent* a = y.Walker({-6, 0, 0});
    SceneObject* group = y.e.CreateObject("group");
    if (grouped) a->object()->transform.SetParent(&group->transform);
    a->SetDestination({6, 0, 0});
    y.Run(1.5f);
    ASSERT_GT(a->velocity().Length(), 1.0f);
    const Quat ahead = Quat::LookRotation({1, 0, 0});
    ASSERT_LT(Angle(a->transform().rotation(), ahead), 0.5f);
    // Turned to face back between two frames: it turns to its way again at once.
    const Quat back = Quat::LookRotation({-1, 0, 0});
    for (int i = 0; i < 2; ++i) {  // on a frame with a crowd step and on one between
      a->transform().SetRotation(back);
      y.e.Frame(kFrame);
      EXPECT_GT(Angle(a->transform().rotation(), back), 3.0f) << "frame " << i;
      y.Run(1.0f);
    }
    // Standing where it arrived, nudged by less than the crowd takes for a
    // move: it is put back on its point.
    y.Run(6.0f);
    ASSERT_EQ(a->velocity(), Vec3{});
    const Vec3 stood = a->transform().position();
    for (int i = 0; i < 2; ++i) {
      if (grouped)
        group->transform.localPosition += Vec3{4e-4f, 0, 0};
      else
        a->transform().SetPosition(stood + Vec3{4e-4f, 0, 0});
      y.e.Frame(kFrame);
      EXPECT_LT(Distance(a->transform().position(), stood), 1e-5f) << "frame " << i;
    }
    // Moved by other code far enough to count as a move: it stays where it
    // was put and the crowd takes it from there.
    if (grouped)
      group->transform.localPosition += Vec3{0, 0, 2};
    else
      a->transform().SetPosition(stood + Vec3{0, 0, 2});
    const Vec3 moved = a->transform().position();
    y.Run(0.5f);
    EXPECT_LT(Distance(a->transform().position(), moved), 0.05f);
  }
}

// Heights are taken from the exact top of the ground box under a point, up to
// its edges, also for a box that is turned and tilted.
TEST(CrowdUpkeep, HeightsOnATurnedTiltedGroundAreItsTopUpToTheEdges) {
  const Vec3 turn{8, 35, 0};
  OpenGround y(turn);
  const Quat rot = Quat::Euler(turn);
  const Vec3 c{0, -0.1f, 0}, up = rot * Vec3::Up();
  NavWorld& nav = y.e.System<NavWorld>();
  // Points on the top face, in the box's own x and z, out to its walkable edge
  // (an agent radius in); the nearest mesh point must lie on the top plane.
  const float xs[] = {-7.55f, -3, 0, 4.5f, 7.55f}, zs[] = {-4.55f, -1, 2, 4.55f};
  for (float lx : xs)
    for (float lz : zs) {
      Vec3 p = c + rot * Vec3{lx, 0.1f, lz};
      Vec3 out;
      ASSERT_TRUE(nav.SamplePosition(p + Vec3{0, 0.05f, 0}, 0.5f, &out)) << lx << ", " << lz;
      const float off = Dot(out - (c + up * 0.1f), up);  // height over the top plane
      EXPECT_NEAR(off, 0.0f, 2e-5f) << lx << ", " << lz;
    }
}
