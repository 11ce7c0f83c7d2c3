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
