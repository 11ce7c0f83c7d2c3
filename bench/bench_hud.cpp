// The HUD under load: 50 reward icons always in the air (a landed one is
// replaced at once) over the full HUD read-out, headless, one core. Reported
// as microseconds per frame; the UI layout of the two canvases is included.
// The icons are the scene's own (a glow and a picture each).
#include <benchmark/benchmark.h>

#include <chrono>

#include "FullWorld.h"
#include "game/core/GameManager.h"
#include "game/rewards/EffectManager.h"
#include "game/ui/TweenEffects.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiBuild.h"
#include "world/HudSprites.h"
#include "world/Sections.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kept out of line so a profiler can count only the measured frames
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*HudFrame*').
[[gnu::noinline]] void HudFrame(hb::Engine& e) { e.Frame(1.0 / 60); }

void BM_HudFlights(benchmark::State& state) {
  const int inAir = int(state.range(0));
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine e;
  hb::Random::Seed(4);
  e.System<hb::Input>().SetScreenSize({1280, 720});
  world::EnsureHudSprites();
  auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  hb::SceneObject* main = hb::ui::MakeCanvas("MainUI", 10)->object();
  main->SetTag("MainUI");
  hb::SceneObject* main2 = hb::ui::MakeCanvas("MainUI2", 11)->object();
  main2->SetTag("MainUI2");
  auto* ui = main->AddComponent<UIManager>();
  ui->moneyText = hb::ui::MakeText(main, "Money", {0, 1}, {200, -240}, {240, 90}, "0", 64, {1, 1, 1, 1});
  ui->levelText = hb::ui::MakeText(main, "Level", {0, 1}, {100, -100}, {80, 70}, "1", 64, {1, 1, 1, 1});
  ui->expText = hb::ui::MakeText(main, "Exp", {0, 1}, {400, -100}, {300, 50}, "0/100", 44, {1, 1, 1, 1});
  auto* fill = hb::ui::MakeImage(main, "Fill", {0, 1}, {400, -100}, {340, 50}, {0.6f, 0.4f, 1, 1});
  fill->fillMethod = hb::ImageFill::Horizontal;
  ui->EXPBarImage = fill;
  auto* em = e.CreateObject("EffectManager")->AddComponent<EffectManager>();
  em->star = world::RewardIcon("Star", "star", {1, 0.9f, 0.4f, 1});
  em->money = world::RewardIcon("Money", "money", {0.7f, 0.95f, 0.65f, 1});
  em->starEXPBar = hb::ui::MakeRect(main, "Star", {0, 1}, {240, -100}, {100, 100})->object();
  em->MoneyBar = hb::ui::MakeRect(main, "Bill", {0, 1}, {90, -240}, {100, 100})->object();
  e.CreateObject("TweenEffects")->AddComponent<TweenEffects>();
  e.Frame(1.0 / 60);

  // Keep `inAir` icons flying, half money and half experience; each landing
  // credits, so the read-out changes every few frames as in a real reward.
  int landed = 0;
  hb::Transform* start = nullptr;
  auto launch = [&](int i) {
    if (i % 2) {
      em->MoveFromWorkSpaceToUI(start, em->MoneyBar->GetComponent<hb::RectTransform>(),
                                hb::Instantiate(em->money, main2), [&] { ++landed; });
    } else {
      em->GetExpEffect(0.5f, start);
    }
  };
  for (int i = 0; i < inAir; ++i) launch(i);
  for (int i = 0; i < 120; ++i) e.Frame(1.0 / 60);  // settle into the steady state
  int64_t frames = 0, launched = 0;
  double framed = 0;  // seconds inside Frame, without the launches that keep 50 up
  double cpu = 0;     // this thread's CPU microseconds inside Frame
  for (auto _ : state) {
    for (int i = EffectManager::FlightsInAir(); i < inAir; ++i) launch(int(launched++));
    gm->money += 1;
    // The CPU clock is a system call: read outside the wall-clock window.
    const double c0 = bench_world::ThreadCpuMicros();
    const auto t0 = Clock::now();
    HudFrame(e);
    framed += std::chrono::duration<double>(Clock::now() - t0).count();
    cpu += bench_world::ThreadCpuMicros() - c0;
    ++frames;
  }
  state.counters["us_per_frame"] = 1e6 * framed / double(frames);
  state.counters["cpu_us_per_frame"] = cpu / double(frames);
  state.counters["in_air"] = double(EffectManager::FlightsInAir());
  state.counters["objects"] = double(e.objectCount());
  (void)landed;
}
BENCHMARK(BM_HudFlights)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
