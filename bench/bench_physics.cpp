// A fixed step of the trigger world: 500 volumes (pads, shelves, zones) on a
// 90 x 90 world and 50 moving bodies. Also counts heap allocations per step,
// which should be none once the working lists have grown.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TriggerVolume.h"

namespace {

struct Counter : hb::Component {
  int contacts = 0;
  void OnTriggerEnter(hb::TriggerVolume&) override { ++contacts; }
  void OnTriggerStay(hb::TriggerVolume&) override { ++contacts; }
  void OnTriggerExit(hb::TriggerVolume&) override { ++contacts; }
};

void BM_TriggerStep500Volumes50Bodies(benchmark::State& state) {
  hb::Engine e;
  hb::Random::Seed(7);
  for (int i = 0; i < 450; ++i) {
    hb::SceneObject* o = e.CreateObject("zone");
    o->transform.localPosition = {hb::Random::Range(-45.0f, 45.0f), 0, hb::Random::Range(-45.0f, 45.0f)};
    o->transform.localRotation = hb::Quat::Euler(0, hb::Random::Range(0.0f, 90.0f), 0);
    if (i % 3 == 0) o->AddComponent<hb::SphereVolume>(1.0f);
    else o->AddComponent<hb::BoxVolume>(hb::Vec3{2, 1, 2});
    o->AddComponent<Counter>();
  }
  std::vector<hb::SceneObject*> bodies;
  for (int i = 0; i < 50; ++i) {
    hb::SceneObject* o = e.CreateObject("body");
    o->markedAsBody = true;
    o->transform.localPosition = {hb::Random::Range(-40.0f, 40.0f), 0, hb::Random::Range(-40.0f, 40.0f)};
    o->AddComponent<hb::CapsuleVolume>(0.4f, 1.8f, hb::Vec3{0, 0.9f, 0});
    o->AddComponent<Counter>();
    bodies.push_back(o);
  }
  e.Frame(0);  // Start everything
  hb::PhysicsWorld& w = e.System<hb::PhysicsWorld>();
  long steps = 0, allocs = 0;
  int frame = 0;
  for (auto _ : state) {
    // Walk every body in a slow circle so pairs begin and end.
    ++frame;
    for (size_t i = 0; i < bodies.size(); ++i) {
      float a = 0.02f * float(frame) + float(i);
      bodies[i]->transform.localPosition += hb::Vec3{std::cos(a), 0, std::sin(a)} * 0.1f;
    }
    long before = gAllocs.load();
    w.OnFixedStep();
    if (frame > 200) {
      allocs += gAllocs.load() - before;
      ++steps;
    }
  }
  state.counters["pairs"] = double(w.pairCount());
  state.counters["allocsPerStep"] = steps ? double(allocs) / double(steps) : 0.0;
}
BENCHMARK(BM_TriggerStep500Volumes50Bodies)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
