#pragma once
// The low-poly character every walker wears (the player, customers, workers,
// the cashier), and its procedural motion. The motion reads the Animator on
// the character (its own object or a parent): "Speed" (float, units per
// second) swings legs and arms and bobs the body, "Carry" (bool) holds the
// arms out in front, "Work" (bool) swings the arms as in hoeing, "Sleeping"
// (bool) slumps the body. With no Animator the model idles.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {
class SceneObject;
class Animator;
}  // namespace hb
class AnimationEvents;

namespace world {

struct CharacterLook {
  hb::Color skin = hb::Color::Hex(0xF2C9A0);
  hb::Color shirt = hb::Color::Hex(0x3D8BFF);
  hb::Color pants = hb::Color::Hex(0x2F3B66);
  hb::Color hair = hb::Color::Hex(0x5A3A22);
  hb::Color shoes = hb::Color::Hex(0x3B2A20);
  bool cap = true;  // a cap in the shirt's accent colour
  hb::Color capColor = hb::Color::Hex(0xFF5A4E);
  float height = 1.0f;  // scale: 1 is about 1.8 units tall
};

// The player's look: blue shirt, red cap.
CharacterLook PlayerLook();

class CharacterMotion : public hb::Component {
 public:
  // Parts, set by BuildCharacterModel.
  hb::Ref<hb::SceneObject> body, head, leftArm, rightArm, leftLeg, rightLeg;
  float strideRate = 1.75f;  // swing radians per unit walked
  float maxSwing = 38.0f;    // degrees at full speed
  float fullSpeed = 5.0f;    // speed at which the swing is full

  // The working chop: radians per second of its swing, and its period.
  static constexpr float kChopRate = 9.0f;
  static constexpr float kChopPeriod = 2 * 3.14159265f / kChopRate;

  float phase() const { return phase_; }
  float walkWeight() const { return walk_; }

  void Start() override;
  void LateUpdate() override;

 private:
  void Pose();  // limbs, body and head for this frame's phase and weights
  hb::Ref<hb::Animator> animator_;
  hb::Ref<AnimationEvents> events_;  // on the same object, if any: told of plant strikes and footfalls
  bool eventsLooked_ = false;
  float phase_ = 0, walk_ = 0, carry_ = 0, work_ = 0, sleep_ = 0, time_ = 0;
  float bodyBaseY_ = 0;
};

// Builds the model as a child "Model" of `parent` (its feet at the parent's
// origin, facing +z) and returns it; the CharacterMotion is on the model.
hb::SceneObject* BuildCharacterModel(hb::SceneObject* parent, const CharacterLook& look = PlayerLook());

}  // namespace world
