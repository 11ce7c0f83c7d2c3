#pragma once
// The hired cashier. She stands at a checkout's work place and staffs it while
// she is awake, collects from a money pile she touches, and after 300 to 400 s
// of work falls asleep until the player slaps her (the HUD's cashier-slap
// button, shown while the player is near her). Whether she works is told by
// her object's tag: "MoneyReciver" at work, "NO" asleep; the work place and
// the player's contacts read it. Falling asleep slides an alert banner in.
//
// Her working cycle starts on the first frame her object is active, so she
// starts work whenever the scene switches her on (when she is hired).
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace hb {
class ParticleEffect;
class SceneObject;
class TriggerVolume;
}  // namespace hb
class Cashier;
class MoneyPiile;

class NewPlayer : public hb::Component {
 public:
  bool kaam1 = false;  // at work (true) or asleep
  hb::Ref<Cashier> cashier;
  bool takingMoney = false;
  hb::Ref<hb::SceneObject> Custmer;  // kept at ResetPosition on every physics step
  hb::Ref<hb::SceneObject> ResetPosition;
  float spawnTime = 0;  // a scene value; nothing here advances it
  hb::RoutineHandle stopWorkRoutine;
  hb::Ref<hb::ParticleEffect> sleep1;
  hb::Ref<hb::SceneObject> stealingUI;  // the alert banner; may be absent
  bool initialized = false;

  // Times she was slapped awake, and the game time she last fell asleep
  // (the state summary).
  int32_t slapped = 0;
  double sleptAt = 0;

  static constexpr float kMinWorkSeconds = 300, kMaxWorkSeconds = 400;

  // The slap: wakes her and plays the slap sound.
  void doit();
  void StartCashierWorkAfterDelay();
  void StopCashierWork();
  hb::Routine StopWorkAfterDelay(float delay);
  hb::Routine StatWorkAfterDelay(float delay);
  void Initialize();
  void HandleStealingUI();
  void TakeMyMoney(MoneyPiile* piile);
  hb::Routine DelayTake(hb::Ref<MoneyPiile> piile);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerStay(hb::TriggerVolume& other) override;
  void OnTriggerEnter(hb::TriggerVolume& other) override;
  void OnTriggerExit(hb::TriggerVolume& other) override;

 private:
  void StartCycle();
};
