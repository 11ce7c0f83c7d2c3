// The house ads' cost on the frame loop: loads run on the worker thread, so
// all the frame pays is draining the callback queue.
#include <benchmark/benchmark.h>

#include "platform/app/HouseAds.h"
#include "platform/core/Engine.h"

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
