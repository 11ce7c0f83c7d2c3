#pragma once
// Delayed routines as C++20 coroutines.
//
//   Routine Cart::DelayAdd(...) { ...; co_await Wait(0.05f); ... }
//   handle = StartRoutine(DelayAdd(...));
//
// A routine is owned by the component it is started on. Its first step runs
// inside StartRoutine; later steps are resumed by the frame loop after the
// every-frame handlers (EndOfFrame waits resume after rendering). When the
// owner's scene object is deactivated or destroyed the routine's frame is
// destroyed and it is never resumed again. A routine may `co_await` another
// Routine: the inner one runs at once and the outer continues when it ends.
//
// Write routines as member or free functions taking their arguments by value;
// a coroutine lambda's captures die with the lambda object.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace hb {

class Component;
struct RoutineEntry;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept;
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return bool(h_); }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a routine runs it nested inside the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Identifies a started routine; stopping a finished one does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, Scaled, Realtime, NextFrame, EndOfFrame, Until };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) noexcept;
  void await_resume() const noexcept {}
};

// Resumes on the first frame at which at least `seconds` of scaled time have
// passed (never in the frame that started the wait). Time scale 0 holds it.
inline WaitAwaiter Wait(float seconds) { return {WaitKind::Scaled, double(seconds), {}}; }
// The same on unscaled (real) time.
inline WaitAwaiter WaitRealtime(float seconds) { return {WaitKind::Realtime, double(seconds), {}}; }
// Resumes in the next frame's routine phase.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Resumes after rendering, in this frame.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
// Tested from the next frame on, once per frame, until it holds.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {WaitKind::Until, 0, std::move(predicate)};
}

// One started routine, as the frame loop tracks it.
struct RoutineEntry {
  uint64_t id = 0;
  std::coroutine_handle<> top;   // owned: destroying it ends every nested routine too
  std::coroutine_handle<> leaf;  // the innermost suspended coroutine, resumed next
  Component* owner = nullptr;
  size_t ownerSlot = 0;
  WaitKind kind = WaitKind::None;
  double wakeTime = 0;
  uint64_t waitFrame = 0;
  std::function<bool()> until;
  bool running = false;
  bool dead = false;  // stopped while running: destroyed as soon as it suspends
  bool done = false;
};

}  // namespace hb
