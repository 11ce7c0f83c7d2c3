// Frame-loop costs of the engine core.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

using namespace hb;

namespace {

// Neither routine ever returns, so the number of live routines stays at what was started, however
// many frames are timed.
struct Looper : Component {
  int ticks = 0;
  Routine EveryFrame() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  Routine Sleeper() {
    // A wait of 1000 against a frame step of 1/60 spans 60,000 frames, so nearly every frame finds
    // the routine not yet due.
    for (;;) co_await Wait(1000.0f);
  }
};

}  // namespace

// 10,000 routines, each resumed once per frame.
static void BM_RoutinesResumedPerFrame(benchmark::State& state) {
  Engine e;
  auto* host = e.CreateObject("host")->AddComponent<Looper>();
  for (int i = 0; i < state.range(0); ++i) host->StartRoutine(host->EveryFrame());
  // One frame runs untimed, so first-frame work for the new routines stays out of the figures.
  e.Frame(1.0 / 60);
  for (auto _ : state) e.Frame(1.0 / 60);
  state.counters["routines"] = double(e.routineCount());
  // Counts one item per routine per frame: 100 iterations with 10,000 routines give 1,000,000
  // items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesResumedPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 10,000 routines that are waiting (checked, not resumed) each frame.
static void BM_RoutinesWaitingPerFrame(benchmark::State& state) {
  Engine e;
  auto* host = e.CreateObject("host")->AddComponent<Looper>();
  for (int i = 0; i < state.range(0); ++i) host->StartRoutine(host->Sleeper());
  for (auto _ : state) e.Frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesWaitingPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Update handlers of 2,000 components.
static void BM_UpdateHandlers(benchmark::State& state) {
  struct Tick : Component {
    int n = 0;
    void Update() override { ++n; }
  };
  Engine e;
  for (int i = 0; i < 2000; ++i) e.CreateObject("o")->AddComponent<Tick>();
  // Takes the first frame of the 2,000 new components out of the measurement.
  e.Frame(1.0 / 60);
  for (auto _ : state) e.Frame(1.0 / 60);
}
BENCHMARK(BM_UpdateHandlers)->Unit(benchmark::kMicrosecond);
