// Per-frame cost of the tween phase with 2,000 live tweens.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"

#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

using namespace hb;

namespace {

// The mix the game runs: flights along arcs, pulses, spins, value counters and
// sequences, all endless so the count stays at `n` while measured.
void MakeTweens(Engine& e, int n) {
  for (int i = 0; i < n; ++i) {
    SceneObject* o = e.CreateObject("t");
    o->transform.SetPosition({float(i % 50), 0, float(i / 50)});
    Vec3 p = o->transform.position();
    switch (i % 5) {
      case 0: Tweens::Path(o, {p + Vec3{1, 3, 0}, p + Vec3{2, 0, 1}}, 0.5f)->SetLoops(-1); break;
      case 1: Tweens::Scale(o, 1.2f, 0.15f)->SetLoops(-1); break;
      case 2: Tweens::Rotate(o, {0, 360, 0}, 2, RotateMode::FastBeyond360)->SetEase(Ease::Linear)->SetLoops(-1); break;
      case 3: Tweens::Value(0, 100, 1, [o](float v) { o->transform.localScale.y = 1 + v * 0.001f; }, o)->SetLoops(-1); break;
      case 4: {
        auto s = Tweens::NewSequence(o);
        s->Append(Tweens::LocalMoveY(o, 1, 0.3f))->AppendInterval(0.1f)->Append(Tweens::Jump(o, p, 0.5f, 1, 0.3f));
        s->SetLoops(-1);
        break;
      }
    }
  }
}

}  // namespace

// A whole headless frame (the engine's own work is small with no components).
static void BM_TweenFrame(benchmark::State& state) {
  Engine e;
  MakeTweens(e, int(state.range(0)));
  e.Frame(1.0 / 60);
  for (auto _ : state) e.Frame(1.0 / 60);
  state.counters["tweens"] = double(Tweens::ActiveCount());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The tween phase alone, with the heap allocations it makes per frame.
static void BM_TweenPhase(benchmark::State& state) {
  Engine e;
  MakeTweens(e, int(state.range(0)));
  e.Frame(1.0 / 60);  // start values read, path tables built
  TweenManager& m = e.System<TweenManager>();
  e.time().deltaTime = e.time().unscaledDeltaTime = 1.0f / 60;
  long before = gAllocs.load();
  for (auto _ : state) m.OnTweens();
  state.counters["allocsPerFrame"] = double(gAllocs.load() - before) / double(state.iterations());
  state.counters["tweens"] = double(Tweens::ActiveCount());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenPhase)->Arg(2000)->Unit(benchmark::kMicrosecond);
