// The house ads' cost on the frame loop (loads run on the worker thread, so
// all the frame pays is draining the callback queue) and the fortune wheel's
// cost in the gameplay frame.
#include <benchmark/benchmark.h>

#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/SpinRewardControler.h"
#include "platform/app/HouseAds.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

using namespace hb;

namespace {
int sink = 0;
}

// 1,000 callbacks waiting in the queue, delivered by one drain.
static void BM_HouseAdsDrainQueued(benchmark::State& state) {
  Engine e;
  ads::HouseAds& h = ads::HouseAds::Get();
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) h.Post([] { ++sink; });
    state.ResumeTiming();
    h.Drain();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HouseAdsDrainQueued)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A drain with nothing due while loads are in flight on the worker: what
// every ordinary frame pays.
static void BM_HouseAdsDrainNothingDue(benchmark::State& state) {
  Engine e;
  ads::HouseAds& h = ads::HouseAds::Get();
  h.loadDelay = 1e9f;
  h.networkLatencySeconds = 0;
  for (int i = 0; i < 3; ++i) h.LoadRewarded("bench", {}, [](auto, auto) {});
  for (auto _ : state) benchmark::DoNotOptimize(h.Drain());
  state.counters["queued"] = double(h.queued());
}
BENCHMARK(BM_HouseAdsDrainNothingDue)->Unit(benchmark::kNanosecond);

// ---- the wheel ------------------------------------------------------------------

namespace {

// The gameplay scene, past its first seconds, with the first-run wheel put
// away; returns the regular wheel.
FortuneWheelManager* GameWithWheel(Engine& e) {
  SettingsStore::Get().OpenInMemory();
  Random::Seed(1);
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.Frame(1.0 / 60);
  e.RunFor(2.0);
  FortuneWheelManager* regular = nullptr;
  for (FortuneWheelManager* w : FindAll<FortuneWheelManager>(true)) {
    if (w->spinReward && w->spinReward->first)
      w->object()->SetActive(false);
    else
      regular = w;
  }
  return regular;
}

}  // namespace

// The regular wheel turning, a prize of 25 experience icons started every
// second so icons are always in flight: the whole gameplay frame.
static void BM_WheelSpinningWithIcons(benchmark::State& state) {
  Engine e;
  FortuneWheelManager* wheel = GameWithWheel(e);
  if (!wheel) {
    state.SkipWithError("no regular wheel in the scene");
    return;
  }
  wheel->object()->SetActive(true);
  int frame = 0;
  for (auto _ : state) {
    if (!wheel->_isStarted) wheel->TurnWheelForFree();
    if (frame++ % 60 == 0) wheel->spinReward->GetPrice(5)();
    e.Frame(1.0 / 60);
  }
  state.counters["objects"] = double(e.objectCount());
}
BENCHMARK(BM_WheelSpinningWithIcons)->Unit(benchmark::kMicrosecond);

// The same scene with the wheel closed: the difference is the wheel's cost.
static void BM_GameFrameWheelClosed(benchmark::State& state) {
  Engine e;
  GameWithWheel(e);
  for (auto _ : state) e.Frame(1.0 / 60);
  state.counters["objects"] = double(e.objectCount());
}
BENCHMARK(BM_GameFrameWheelClosed)->Unit(benchmark::kMicrosecond);
