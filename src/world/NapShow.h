#pragma once
// What a napping hired hand looks and sounds like: "Z"s rising and fading
// over its head and a soft snore, for as long as its sleep effect plays
// (AIController::sleep, NewPlayer::sleep1). The snore fades with the
// player's distance, so a sleeper across the village stays quiet. With an
// animator it also sets "Sleeping", so a character whose own logic does not
// (the hired cashier) slumps as well.
#include <vector>

#include "platform/core/Component.h"

namespace hb {
class Animator;
class AudioSource;
class ParticleEffect;
class SceneObject;
class WorldText;
}  // namespace hb

namespace world {

class NapShow : public hb::Component {
 public:
  hb::Ref<hb::ParticleEffect> effect;
  std::vector<hb::Ref<hb::WorldText>> zs;  // children of this object, spaced in time
  hb::Ref<hb::AudioSource> snore;
  hb::Ref<hb::Animator> animator;        // optional
  hb::Ref<hb::SceneObject> whileAsleep;  // optional: switched on while asleep
  float snoreVolume = 0.35f;
  float hearingDistance = 22;  // no snore beyond this far from the player

  // Seconds one Z takes to rise and fade.
  static constexpr float kRiseSeconds = 2.4f;

  bool asleep() const { return asleep_; }

  void Update() override;

 private:
  bool asleep_ = false;
  float time_ = 0;
};

}  // namespace world
