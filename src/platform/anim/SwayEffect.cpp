#include "platform/anim/SwayEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace hb {

void SwayEffect::Start() {
  if (!hasRest_) {
    rest_ = transform().localRotation;
    hasRest_ = true;
  }
  phase_ = Random::Range(0.0f, 6.2831853f);
  pace_ = Random::Range(0.8f, 1.25f);
}

void SwayEffect::Update() {
  // The tilt is only seen: nothing of the game reads where a plant leans.
  if (Engine::Get().framesDrawn) Step(Time::deltaTime());
}

void SwayEffect::Step(float dt) {
  if (!hasRest_) {
    rest_ = transform().localRotation;
    hasRest_ = true;
  }
  const float ease = easeTime > 0 ? dt / easeTime : 1.0f;
  strength_ = std::min(1.0f, strength_ + ease);
  time_ += dt;
  const float w = 6.2831853f * frequency * pace_;
  // Two slightly detuned axes give a lazy figure-of-eight rather than a pendulum.
  const float x = std::sin(time_ * w + phase_) * amplitude * strength_;
  const float z = std::sin(time_ * w * 0.73f + phase_ * 1.7f) * amplitude * 0.6f * strength_;
  transform().localRotation = rest_ * Quat::Euler(x, 0, z);
}

void SwayEffect::OnDisable() {
  // A switched-off plant stands straight at once: it is about to be regrown or cut.
  strength_ = 0;
  if (hasRest_) transform().localRotation = rest_;
}

}  // namespace hb
