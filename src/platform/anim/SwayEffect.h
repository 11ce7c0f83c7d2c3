#pragma once
// A procedural sway for plant models: bends its object about its base, as if
// a breeze pushed it, by a small tilt that eases in when the effect is
// enabled. Each instance takes its own
// phase and pace (seeded from hb::Random when it starts), so a bed of plants
// does not move in lock-step. The object's rest rotation is the one it had
// when the effect first ran; disabling puts it straight back there.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {

class SwayEffect : public Component {
 public:
  float amplitude = 7.0f;   // degrees of tilt at full strength
  float frequency = 0.55f;  // sways per second
  float easeTime = 0.6f;    // seconds to reach full strength

  // 0 (still) .. 1 (full sway).
  float strength() const { return strength_; }
  float phase() const { return phase_; }

  void Start() override;
  void Update() override;
  void OnDisable() override;
  // One step of the motion (Update runs it with the frame time).
  void Step(float dt);

 private:
  Quat rest_;
  bool hasRest_ = false;
  float strength_ = 0, phase_ = 0, time_ = 0, pace_ = 1;
};

}  // namespace hb
