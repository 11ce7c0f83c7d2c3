#pragma once
// A farm animal: it wanders slowly on the navigation mesh around its pen,
// rests 3 to 4 s at each point, moos now and then, and stands still to eat
// while somebody tends it. The animal is itself a pen place: the FarmSlot on
// the same object (isCattle) decides by its phase when it eats.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hb {
class Animator;
class AudioSource;
class NavAgent;
class SceneObject;
class TriggerVolume;
}  // namespace hb
class FarmSlot;

class CattleAI : public hb::Component {
 public:
  hb::Ref<hb::AudioSource> audioSource;  // the moo (or cluck), from the same object
  float movementRadius = 5;
  float speed = 1;
  hb::Ref<hb::SceneObject> target;  // centre of the wander circle
  hb::Ref<hb::NavAgent> navigationAgent;
  hb::Vec3 targetPosition;  // taken once: the circle does not follow later moves of target
  float waitTime = 0;
  bool beeingFed = false;
  hb::Ref<hb::SceneObject> currentWorker;
  hb::Ref<hb::Animator> animator;
  hb::Ref<FarmSlot> farmslot;
  float mooTime = 0;
  int32_t r = 0;  // seconds between moo decisions; drawn anew at each one

  // The animator's parameters: eating (bool) and walking speed (float).
  static inline const std::string Fed{"Eat_b"};
  static inline const std::string Speed{"Speed_f"};
  // No animal moos in the first seconds of play.
  static constexpr float kQuietStart = 3.0f;

  void SetRandomDestination();
  hb::Vec3 GetRandomPointAroundTarget(hb::Vec3 center, float radius) const;
  void CheckHuman() {}
  // The HUD's sound switch: effects are on.
  static bool SoundOn();

  void Start() override;
  void Update() override;
  void OnTriggerStay(hb::TriggerVolume& other) override;
  void OnTriggerExit(hb::TriggerVolume& other) override;

 private:
  void Moo();
};
