// The crowd update with 30 agents walking between random points of a 90 x 90
// world with obstacles, and a bake of that world. Also counts heap
// allocations per crowd update.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"

namespace {

constexpr float kGround = -1.27f;

void BuildWorld(hb::Engine& e) {
  hb::SceneObject* g = e.CreateObject("ground");
  g->transform.localPosition = {0, kGround - 0.1f, 0};
  g->AddComponent<hb::NavSurface>()->size = {90, 0.2f, 90};
  hb::Random::Seed(3);
  for (int i = 0; i < 40; ++i) {  // shelves, walls, houses
    hb::SceneObject* o = e.CreateObject("obstacle");
    o->transform.localPosition = {hb::Random::Range(-40.0f, 40.0f), kGround + 1, hb::Random::Range(-40.0f, 40.0f)};
    o->transform.localRotation = hb::Quat::Euler(0, hb::Random::Range(0.0f, 90.0f), 0);
    o->AddComponent<hb::NavObstacle>()->size = {hb::Random::Range(1.0f, 8.0f), 2, hb::Random::Range(1.0f, 3.0f)};
  }
}

hb::Vec3 RandomPoint() { return {hb::Random::Range(-42.0f, 42.0f), kGround, hb::Random::Range(-42.0f, 42.0f)}; }

// The whole world from nothing (a new navigation world each time, so no tile is kept).
void BM_Bake90x90(benchmark::State& state) {
  hb::Engine e;
  BuildWorld(e);
  int polys = 0;
  for (auto _ : state) {
    hb::NavWorld nav;
    benchmark::DoNotOptimize(nav.Bake());
    polys = nav.polygonCount();
  }
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_Bake90x90)->Unit(benchmark::kMillisecond);

// What the game does when an area opens: one obstacle more (here one moved
// back and forth), the rest of the world as it was.
void BM_RebakeOneObstacleMoved(benchmark::State& state) {
  hb::Engine e;
  BuildWorld(e);
  hb::SceneObject* o = e.CreateObject("moved");
  o->AddComponent<hb::NavObstacle>()->size = {3.4f, 2, 1};
  hb::NavWorld& nav = e.System<hb::NavWorld>();
  nav.Bake();
  bool there = false;
  long tiles = 0, bakes = 0;
  for (auto _ : state) {
    there = !there;
    o->transform.localPosition = {there ? 10.0f : -10.0f, kGround + 1, 5};
    benchmark::DoNotOptimize(nav.Bake());
    tiles += nav.lastBakeTilesBuilt();
    ++bakes;
  }
  state.counters["tilesBuilt"] = double(tiles) / double(bakes);
}
BENCHMARK(BM_RebakeOneObstacleMoved)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate30Agents(benchmark::State& state) {
  hb::Engine e;
  BuildWorld(e);
  std::vector<hb::NavAgent*> agents;
  for (int i = 0; i < 30; ++i) {
    hb::SceneObject* o = e.CreateObject("walker");
    o->transform.localPosition = RandomPoint();
    agents.push_back(o->AddComponent<hb::NavAgent>());
  }
  hb::NavWorld& nav = e.System<hb::NavWorld>();
  nav.Bake();
  e.time().deltaTime = 1.0f / 60.0f;
  long updates = 0, allocs = 0;
  for (auto _ : state) {
    for (hb::NavAgent* a : agents)
      if (!a->hasDestination_ || (!a->pathPending() && !a->hasPath())) a->SetDestination(RandomPoint());
    long before = gAllocs.load();
    nav.OnUpdate();
    allocs += gAllocs.load() - before;
    ++updates;
  }
  state.counters["allocsPerUpdate"] = double(allocs) / double(updates);
}
BENCHMARK(BM_CrowdUpdate30Agents)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
