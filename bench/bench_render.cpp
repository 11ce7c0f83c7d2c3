// The game's renderer against a plain draw of the same frame, in one run. A
// scene is built and settled, then frozen: every iteration draws that same
// frame twice into a 1280x720 window, once with the game's look (static
// shadow map, blob shadows, fog) and once with a plain single-light shader
// (no shadows, no fog; the ground and the grass drawn so too; the UI as
// given, a popup's backdrop blended like any quad), each finished and
// swapped, and times both. The two alternate, so a busy machine slows both
// alike and the ratio stays honest. The start scene is a new game's first
// seconds (the first-run wheel up); the busiest is a returning player's
// whole world open, its shelves stocked, with 15 customers.
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24"
//   build/release/bench/bench_render
//
// Wall times on a shared machine swing widely; instruction counts do not. Under
//   HB_BENCH_ITERATIONS=3 LP_NUM_THREADS=2 xvfb-run -a valgrind --tool=callgrind
//   --instr-atstart=no --smc-check=all-non-file build/release/bench/bench_render
// only the game's draws of the measured loop are counted (HB_BENCH_COUNT=plain:
// only the plain ones), the rasteriser's threads included.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "FullWorld.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/WindowedRun.h"
#include "game/checkout/Cashier.h"
#include "game/goods/Shelf.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/PngWriter.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiSystem.h"
#include "world/Sections.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the real shop at its busiest: 15 customers, stocked shelves, staffed
// checkouts.
class KeepBusy : public hb::Component {
 public:
  int next = 0;
  void Update() override {
    for (Shelf* s : hb::FindAll<Shelf>())
      if (s->currentQuantity < 12) s->currentQuantity += 12;
    for (Cashier* c : hb::FindAll<Cashier>()) c->cashierIsHere = true;
    CustomerSpawner* sp = CustomerSpawner::instance.get();
    if (!sp || sp->customerTemplates.empty() || sp->spawnLocations.empty()) return;
    if (int(hb::FindAllWithTag("Customer").size()) < 15 && hb::Time::frameCount() % 20 == 0) {
      hb::SceneObject* at = sp->spawnLocations[size_t(next) % sp->spawnLocations.size()].get();
      if (at) hb::Instantiate(sp->customerTemplates[size_t(next) % 2], at->transform.position(), {});
      ++next;
    }
  }
};

struct Rig {
  hb::Engine engine;
  hb::SdlWindow window;
  hb::GlRenderer renderer;
  std::string dataDir;
  bool ok = false;
  // Every run makes its folders afresh; none is left behind in the temp folder.
  ~Rig() {
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
  }
};

std::unique_ptr<Rig> MakeRig(bool busy) {
  auto rig = std::make_unique<Rig>();
  Options o;
  o.quiet = true;
  // A folder per scene: the busiest shop must not pick up the save the start
  // scene left behind (it would show a new game's empty shop).
  o.dataDir = (std::filesystem::temp_directory_path() /
               ("hb_bench_render_" + std::to_string(getpid()) + (busy ? "_busiest" : "_start")))
                  .string();
  rig->dataDir = o.dataDir;
  if (!SetUpServices(o)) return rig;
  // The busiest shop is the whole world open, its shelves stocked, with 15 customers.
  if (busy) bench_world::StoreEverythingOpen();
  hb::Random::Seed(1);
  world::RegisterScenes(rig->engine);
  hb::WindowConfig wc;
  wc.vsync = false;
  if (!rig->window.Open(wc) || !rig->renderer.Init(rig->window.gles())) return rig;
  ConnectRendererImages(rig->renderer);
  rig->engine.LoadScene("Haybrook");
  rig->engine.Frame(1.0 / 60);
  if (busy) {
    rig->engine.CreateObject("KeepBusy")->AddComponent<KeepBusy>();
    rig->engine.RunFor(45);
  } else {
    rig->engine.RunFor(2);
  }
  rig->ok = true;
  return rig;
}

// CPU time of the whole process (the rasteriser's threads included): on a
// loaded machine it moves far less than wall time, as waiting for a core is
// not counted.
double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double DrawOnce(Rig& rig, const hb::UiDrawList& ui, bool plain, double* cpu = nullptr) {
  auto t0 = Clock::now();
  const double c0 = cpu ? ProcessCpuSeconds() : 0;
  rig.renderer.plainShading = plain;
  rig.renderer.Render(rig.engine, rig.window.drawableWidth(), rig.window.drawableHeight(), &ui);
  hb::gl::Finish();
  rig.window.Swap();
  if (cpu) *cpu += ProcessCpuSeconds() - c0;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Run(benchmark::State& state, bool busy) {
  const std::string name = busy ? "busiest" : "start";
  std::unique_ptr<Rig> rig = MakeRig(busy);
  if (!rig->ok) {
    state.SkipWithError("no window or GL context (run under xvfb-run)");
    return;
  }
  hb::UiDrawList ui = hb::UiSystem::Get().Build();
  // Warm both paths (mesh uploads, shader variants, the shadow bake).
  for (int i = 0; i < 10; ++i) {
    DrawOnce(*rig, ui, false);
    DrawOnce(*rig, ui, true);
  }
  // HB_BENCH_SHOTS=DIR keeps a picture of both draws, to hold the looks side by
  // side.
  if (const char* dir = std::getenv("HB_BENCH_SHOTS"); dir && *dir) {
    for (bool p : {false, true}) {
      rig->renderer.plainShading = p;
      int w = rig->window.drawableWidth(), h = rig->window.drawableHeight();
      rig->renderer.Render(rig->engine, w, h, &ui);
      std::vector<uint8_t> rgba;
      std::string file = std::string(dir) + "/" + name + (p ? "_plain.png" : "_game.png");
      if (rig->renderer.ReadPixels(w, h, rgba)) hb::WritePng(file, w, h, rgba.data());
      rig->window.Swap();
    }
  }
  double game = 0, plain = 0, gameCpu = 0, plainCpu = 0;
  const char* count = std::getenv("HB_BENCH_COUNT");
  const bool countPlain = count && std::string(count) == "plain";
  hb::RenderStats stats;
  for (auto _ : state) {
    if (!countPlain) CALLGRIND_START_INSTRUMENTATION;
    game += DrawOnce(*rig, ui, false, &gameCpu);
    if (!countPlain) CALLGRIND_STOP_INSTRUMENTATION;
    stats = rig->renderer.stats;
    if (countPlain) CALLGRIND_START_INSTRUMENTATION;
    plain += DrawOnce(*rig, ui, true, &plainCpu);
    if (countPlain) CALLGRIND_STOP_INSTRUMENTATION;
  }
  // Where the game's frame goes, pass by pass (each waited for).
  hb::RenderStats::timePasses = true;
  hb::RenderStats sum;
  const int timed = int(std::min<int64_t>(20, state.iterations()));
  for (int i = 0; i < timed; ++i) {
    DrawOnce(*rig, ui, false);
    const hb::RenderStats& r = rig->renderer.stats;
    sum.collectMs += r.collectMs;
    sum.opaqueMs += r.opaqueMs;
    sum.blendMs += r.blendMs;
    sum.uiMs += r.uiMs;
  }
  hb::RenderStats::timePasses = false;
  state.counters["collect_ms"] = sum.collectMs / timed;
  state.counters["opaque_ms"] = sum.opaqueMs / timed;
  state.counters["blend_ms"] = sum.blendMs / timed;
  state.counters["ui_ms"] = sum.uiMs / timed;
  double n = double(state.iterations());
  state.counters["game_fps"] = n / game;
  state.counters["plain_fps"] = n / plain;
  state.counters["ratio"] = plain / game;
  state.counters["game_cpu_ms"] = gameCpu / n * 1e3;
  state.counters["plain_cpu_ms"] = plainCpu / n * 1e3;
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["blobs"] = stats.blobs;
  state.counters["triangles"] = double(stats.triangles);
  state.counters["customers"] = double(rig->engine.FindAllWithTag("Customer").size());
  rig->renderer.Shutdown();
}

// HB_BENCH_ITERATIONS=N draws each scene N times instead of 150.
int Iterations() {
  const char* e = std::getenv("HB_BENCH_ITERATIONS");
  const int n = e ? std::atoi(e) : 0;
  return n > 0 ? n : 150;
}

void BM_RenderStartScene(benchmark::State& state) { Run(state, false); }
void BM_RenderBusiestShop(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_RenderStartScene)->Unit(benchmark::kMillisecond)->Iterations(Iterations());
BENCHMARK(BM_RenderBusiestShop)->Unit(benchmark::kMillisecond)->Iterations(Iterations());

}  // namespace
