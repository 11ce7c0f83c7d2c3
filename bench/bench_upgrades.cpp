// The upgrade screen over the whole world: every entry of the unlock order
// open, so the screen's overview lists every product line with a live row,
// and every marker the world has is up (the money piles' edge markers, the
// last pad's pulsing ring and marker, the guide arrow). The screen is opened
// and closed the way the HUD's button and the close button do it, and the
// frames with it open and with it closed alternate in stretches within one
// run, so a change of the machine's load weighs on both alike. The slides in
// between are not counted.
//
// BM_UpgradeScreenHeadless: microseconds per frame, headless, one core.
// BM_UpgradeScreenWindow: frames per second drawn into a 1280x720 window
// (each frame finished and swapped), under Xvfb:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24"
//   build/release/bench/bench_upgrades
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "FullWorld.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/WindowedRun.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeItem.h"
#include "platform/app/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "world/Sections.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;
// Frames per measured stretch, and the frames a slide in or out takes.
constexpr int kStretch = 120;
constexpr int kSlide = 150;

void Press(hb::SceneObject* root, const std::string& name) {
  hb::SceneObject* o = root ? root->FindChild(name) : nullptr;
  if (hb::Button* b = o ? o->GetComponent<hb::Button>() : nullptr) b->Click();
}

hb::SceneObject* Screen() {
  UIManager* ui = UIManager::instance.get();
  return ui && !ui->tabs.empty() && ui->tabs.front() ? ui->tabs.front()->root() : nullptr;
}

// Opens or closes the screen and lets the slide run out, drawing as it goes.
template <class F>
bool SetScreen(bool open, F&& frame) {
  UIManager* ui = UIManager::instance.get();
  hb::SceneObject* screen = Screen();
  if (!ui || !screen) return false;
  if (open) {
    Press(ui->object(), "UpgradesButton");
  } else {
    Press(screen, "Close");
  }
  for (int i = 0; i < kSlide; ++i) frame();
  return screen->activeSelf() == open;
}

// Seconds spent on frames with the screen closed [0] and open [1].
struct Stretches {
  double spent[2] = {0, 0};
  int64_t counted[2] = {0, 0};
};

// Runs the benchmark's iterations as frames, switching the screen every
// kStretch of them; `opened` is called after each switch to open. False (the
// state then carries the error) when the screen did not switch.
template <class F, class G>
bool TimeStretches(benchmark::State& state, F&& frame, Stretches& out, G&& opened) {
  bool open = false;
  int left = kStretch;
  for (auto _ : state) {
    if (left == 0) {
      open = !open;
      if (!SetScreen(open, frame)) {
        state.SkipWithError("the upgrade screen did not open and close");
        return false;
      }
      if (open) opened();
      left = kStretch;
    }
    const auto t0 = Clock::now();
    frame();
    out.spent[open] += std::chrono::duration<double>(Clock::now() - t0).count();
    ++out.counted[open];
    --left;
  }
  return true;
}

void Describe(benchmark::State& state, hb::Engine& e) {
  state.counters["rows"] = double(e.FindAll<UpgradeItem>().size());
  state.counters["markers"] = double(e.FindAll<hb::OffscreenMarker>().size());
  state.counters["objects"] = double(e.objectCount());
}

void BM_UpgradeScreenHeadless(benchmark::State& state) {
  bench_world::StoreEverythingOpen();
  hb::Engine e;
  bench_world::OpenScene(e);
  e.RunFor(10.0, kStep);  // customers in, the navigation mesh baked
  auto frame = [&] { e.Frame(kStep); };
  double rows = 0;
  Stretches t;
  if (!TimeStretches(state, frame, t, [&] { rows = double(e.FindAll<UpgradeItem>().size()); })) return;
  Describe(state, e);
  state.counters["rows"] = rows;
  state.counters["open_us"] = t.counted[1] ? 1e6 * t.spent[1] / double(t.counted[1]) : 0;
  state.counters["closed_us"] = t.counted[0] ? 1e6 * t.spent[0] / double(t.counted[0]) : 0;
}
BENCHMARK(BM_UpgradeScreenHeadless)->Iterations(8 * kStretch)->Unit(benchmark::kMicrosecond);

void BM_UpgradeScreenWindow(benchmark::State& state) {
  Options o;
  o.quiet = true;
  o.dataDir = (std::filesystem::temp_directory_path() / ("hb_bench_upgrades_" + std::to_string(getpid()))).string();
  hb::Engine e;
  if (!SetUpServices(o)) {
    state.SkipWithError("no services");
    return;
  }
  auto window = std::make_unique<hb::SdlWindow>();
  hb::GlRenderer renderer;
  hb::WindowConfig wc;
  wc.vsync = false;
  if (!window->Open(wc) || !renderer.Init(window->gles())) {
    state.SkipWithError("no window or GL context (run under xvfb-run)");
    return;
  }
  ConnectRendererImages(renderer);
  bench_world::StoreEverythingOpen();  // after the services, which open the store on the data folder
  bench_world::OpenScene(e);
  const int w = window->drawableWidth(), h = window->drawableHeight();
  e.System<hb::Input>().SetScreenSize({float(w), float(h)});
  auto frame = [&] {
    e.Frame(kStep);
    hb::UiDrawList ui = hb::UiSystem::Get().Build();
    renderer.Render(e, w, h, &ui);
    hb::gl::Finish();
    window->Swap();
  };
  for (int i = 0; i < 300; ++i) frame();  // warm: mesh uploads, shader variants, the shadow bake
  Stretches t;
  if (!TimeStretches(state, frame, t, [] {})) return;
  Describe(state, e);
  const double openFps = t.spent[1] > 0 ? double(t.counted[1]) / t.spent[1] : 0;
  const double closedFps = t.spent[0] > 0 ? double(t.counted[0]) / t.spent[0] : 0;
  state.counters["open_fps"] = openFps;
  state.counters["closed_fps"] = closedFps;
  state.counters["open_vs_closed"] = closedFps > 0 ? openFps / closedFps : 0;
  renderer.Shutdown();
}
BENCHMARK(BM_UpgradeScreenWindow)->Iterations(8 * kStretch)->Unit(benchmark::kMillisecond);

}  // namespace
