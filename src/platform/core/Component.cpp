/*
 * Passes a component's calls on to its scene object and to the engine, which runs the routines.
 * Delayed and repeated calls are small coroutines that hold their own function and belong to this
 * component, so they stop with it.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"

namespace hb {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform; }
const std::string& Component::tag() const { return object_->tag(); }
const std::string& Component::name() const { return object_->name; }

void Component::SetEnabled(bool enabled) {
  if (enabledSelf_ == enabled) return;
  enabledSelf_ = enabled;
  // Without an engine only the flag is kept; BringUp reads it later.
  if (engine_) engine_->OnComponentEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return engine_->StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle h) { engine_->StopRoutine(h); }
void Component::StopAllRoutines() { engine_->StopAllRoutines(this); }

static Routine RepeatRoutine(std::function<void()> fn, float delay, float interval) {
  if (delay > 0) co_await Wait(delay);
  for (;;) {
    fn();
    // If fn stops its own routine, the coroutine is only marked, and is destroyed when this wait
    // suspends.
    co_await Wait(interval);
  }
}

static Routine InvokeRoutine(std::function<void()> fn, float delay) {
  co_await Wait(delay);
  fn();
}

RoutineHandle Component::InvokeRepeating(std::function<void()> fn, float delay, float interval) {
  return StartRoutine(RepeatRoutine(std::move(fn), delay, interval));
}

RoutineHandle Component::Invoke(std::function<void()> fn, float delay) {
  return StartRoutine(InvokeRoutine(std::move(fn), delay));
}

}  // namespace hb
