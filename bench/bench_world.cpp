// The whole world with every entry of the unlock order open: every area,
// shelf, checkout, field, pen and factory. Headless, one core. Reports the
// scene build (loading the gameplay scene with a record that has everything
// open, up to its first frame) in milliseconds, and the busiest frame of the
// next 30 game seconds in microseconds (the mean frame alongside).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "FullWorld.h"
#include "game/core/GameManager.h"
#include "platform/core/Engine.h"

namespace {

using bench_world::ThreadCpuMicros;

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;

// `perf record --control fifo:CTL -D -1` with HB_PERF_CTL=CTL samples only the
// measured frames, not the scene build and the warm-up before them.
void PerfControl(const char* command) {
  const char* path = std::getenv("HB_PERF_CTL");
  if (!path) return;
  if (FILE* f = std::fopen(path, "w")) {
    std::fputs(command, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

using bench_world::OpenScene;
using bench_world::StoreEverythingOpen;

// Kept out of line so a profiler can count only the measured frames
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(hb::Engine& e) { e.Frame(kStep); }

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
  std::vector<double> wall, cpu;
  std::vector<int64_t> frameOf;
  PerfControl("enable");
  for (auto _ : state) {
    const double c0 = ThreadCpuMicros();
    const auto t0 = Clock::now();
    MeasuredFrame(e);
    wall.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    cpu.push_back(ThreadCpuMicros() - c0);
  }
  PerfControl("disable");
  auto report = [&](std::vector<double> v, const std::string& suffix) {
    if (v.empty()) return;
    double total = 0;
    for (double x : v) total += x;
    std::sort(v.begin(), v.end());
    state.counters["p99" + suffix] = v[v.size() * 99 / 100];
    state.counters["busiest" + suffix] = v.back();
    state.counters["mean" + suffix] = total / double(v.size());
  };
  report(wall, "_us");
  report(cpu, "_cpu_us");
  if (std::getenv("HB_BENCH_SLOWEST")) {
    // The slowest frames by CPU time, with their index, to find what makes them.
    std::vector<size_t> order(cpu.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cpu[a] > cpu[b]; });
    for (size_t i = 0; i < std::min<size_t>(12, order.size()); ++i)
      std::fprintf(stderr, "slow frame %zu: %.1f us cpu, %.1f us wall\n", order[i], cpu[order[i]], wall[order[i]]);
  }
  state.counters["customers"] = double(e.FindAllWithTag("Customer").size());
}
BENCHMARK(BM_BusiestFrameFullWorld)->Iterations(30 * 60)->Unit(benchmark::kMicrosecond);

}  // namespace
