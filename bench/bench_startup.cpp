// Headless start-up of the gameplay scene: building the scene (the frame that
// loads it) and the first gameplay frame after it. The first start of the
// process is cold; the second finds the shared meshes and sprites made, so
// its load figure is lower than a new process would see (its first gameplay
// frame is what it measures: the cached navigation mesh).
//
//   build/release/bench/bench_startup
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "world/Sections.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// One start in a fresh data folder (the navigation mesh is baked and cached)
// and one after it (the mesh is read back), both cold otherwise.
void BM_HeadlessStart(benchmark::State& state) {
  Options o;
  o.quiet = true;
  o.dataDir = (std::filesystem::temp_directory_path() / ("hb_bench_start_" + std::to_string(getpid()))).string();
  for (auto _ : state) {
    for (const char* run : {"fresh", "cached"}) {
      auto t0 = Clock::now();
      if (!SetUpServices(o)) {
        state.SkipWithError("no data folder");
        return;
      }
      hb::Engine engine;
      hb::Random::Seed(1);
      engine.System<hb::AudioSystem>();
      world::RegisterScenes(engine);
      engine.LoadScene("Haybrook");
      engine.Frame(1.0 / 60);  // the load runs at the end of this frame
      auto t1 = Clock::now();
      engine.Frame(1.0 / 60);
      auto t2 = Clock::now();
      for (int i = 0; i < 58; ++i) engine.Frame(1.0 / 60);
      auto t3 = Clock::now();
      const std::string k = run;
      state.counters[k + "_load_ms"] = Ms(t0, t1);
      state.counters[k + "_first_gameplay_frame_ms"] = Ms(t1, t2);
      state.counters[k + "_next_frames_ms_each"] = Ms(t2, t3) / 58;
    }
  }
  std::filesystem::remove_all(o.dataDir);
}
BENCHMARK(BM_HeadlessStart)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
