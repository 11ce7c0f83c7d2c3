// The whole world with every entry of the unlock order open: every area,
// shelf, checkout, field, pen and factory. Headless, one core. Reports the
// scene build (loading the gameplay scene with a record that has everything
// open, up to its first frame) in milliseconds, and the busiest frame of the
// next 30 game seconds in microseconds (the mean frame alongside).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;

// A record with every money entry opened and the last one on offer paid.
void StoreEverythingOpen() {
  GameData r;
  const int32_t n = int32_t(world::MoneyUnlockOrder().size());
  for (int32_t i = 0; i < n; ++i) r.shopUnlocked.push_back(i);
  r.currentUnlocked = n - 1;
  r.level = 12;
  r.money = 1000;
  r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
  r.productNumbers = std::vector<int32_t>(9, 12);
  r.stackNumbers = std::vector<int32_t>(9, 16);
  r.status = {-1};
  const int32_t ads = int32_t(world::AdUnlockOrder().size());
  for (int32_t i = 0; i + 1 < ads; ++i) r.videoAdShopUnlocked.push_back(i);
  hb::SettingsStore::Get().OpenInMemory();
  hb::SettingsStore::Get().SetString("GameData", r.ToJson());
}

void OpenScene(hb::Engine& e) {
  hb::Random::Seed(1);
  e.System<hb::AudioSystem>();
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.Frame(kStep);  // the load runs at the end of this frame
  e.Frame(kStep);  // the record is applied
}

void BM_BuildFullWorld(benchmark::State& state) {
  for (auto _ : state) {
    StoreEverythingOpen();
    const auto t0 = Clock::now();
    hb::Engine e;
    OpenScene(e);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime(ms / 1000.0);
    state.counters["objects"] = double(e.objectCount());
    state.counters["build_ms"] = ms;
  }
}
BENCHMARK(BM_BuildFullWorld)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BusiestFrameFullWorld(benchmark::State& state) {
  StoreEverythingOpen();
  hb::Engine e;
  OpenScene(e);
  // Customers come in, the navigation mesh bakes around every opened area.
  e.RunFor(20.0, kStep);
  double busiest = 0, total = 0;
  std::vector<double> all;
  int64_t frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    e.Frame(kStep);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    busiest = std::max(busiest, us);
    all.push_back(us);
    total += us;
    ++frames;
  }
  std::sort(all.begin(), all.end());
  state.counters["p99_us"] = all.empty() ? 0 : all[all.size() * 99 / 100];
  state.counters["busiest_us"] = busiest;
  state.counters["mean_us"] = frames ? total / double(frames) : 0;
  state.counters["customers"] = double(e.FindAllWithTag("Customer").size());
}
BENCHMARK(BM_BusiestFrameFullWorld)->Iterations(30 * 60)->Unit(benchmark::kMicrosecond);

}  // namespace
