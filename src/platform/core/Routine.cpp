/*
 * Passes control between nested coroutines and records what a suspended one waits for. Each
 * hand-over also updates the running entry's leaf, so the next resume enters the innermost routine
 * and not its parent.
 */
#include "platform/core/Routine.h"

#include <cstdio>
#include <exception>

#include "platform/core/Engine.h"

namespace hb {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A nested routine hands control straight back to the one awaiting it.
  if (auto c = h.promise().continuation) {
    if (Engine::runningRoutine) Engine::runningRoutine->leaf = c;
    return c;
  }
  // Nothing awaits this routine, so control returns to whoever resumed it.
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() const noexcept {
  Log::Error("a routine threw an exception; the game does not throw");
  std::terminate();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
  h_.promise().continuation = parent;
  if (Engine::runningRoutine) Engine::runningRoutine->leaf = h_;
  return h_;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
  RoutineEntry* e = Engine::runningRoutine;
  if (!e) return;  // awaited outside the engine's routines: never resumed
  Engine& eng = Engine::Get();
  e->leaf = h;
  e->kind = kind;
  e->waitFrame = eng.time().frameCount;
  e->until = std::move(until);
  // Wake times are absolute: a wait of 0.5 begun at time 12 stores 12.5.
  if (kind == WaitKind::Scaled) e->wakeTime = eng.time().time + seconds;
  if (kind == WaitKind::Realtime) e->wakeTime = eng.time().unscaledTime + seconds;
  if (kind == WaitKind::EndOfFrame) eng.NoteEndOfFrameWait();
}

}  // namespace hb
