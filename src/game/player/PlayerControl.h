#pragma once
// The player's character: joystick movement and the contact rules. Nothing is
// traded by button: standing in a pile picks goods up, walking into a shelf
// stocks it (the shelf's own handler), standing on money collects it, standing
// on a pad pays into it. The same class drives the delivery car while the
// player sits in it (`car`).
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"
#include "platform/tween/Tween.h"

namespace hb {
class CharacterMover;
class Joystick;
class Animator;
class SceneObject;
class Transform;
class TriggerVolume;
}  // namespace hb
class Cart;
class Stack;
class Cashier;
class AIController;
class MoneyPiile;
class FarmSlot;
class UIManager;
class Unlock;

class PlayerControl : public hb::Component {
 public:
  hb::Ref<hb::CharacterMover> _characterController;
  hb::Ref<hb::Joystick> _joystick;
  float speed = 6;
  hb::Ref<Cart> cart;
  hb::Ref<Cashier> cashier;
  hb::Template money;               // the bill that flies to an unlock pad
  hb::Ref<hb::SceneObject> ZZZ;     // idle marker
  hb::Ref<hb::SceneObject> Speedy;  // speed-boost effect
  hb::Ref<hb::SceneObject> tool;    // work tool in hand
  hb::Ref<hb::SceneObject> seat;    // the car's seat (delivery car)
  float rotationSpeed = 360;        // the car's turning, degrees per second
  bool car = false;                 // this controller drives the car
  hb::Ref<hb::SceneObject> mainPlayer;
  hb::Ref<hb::SceneObject> driver;
  hb::Vec3 oldPos;
  hb::Quat oldRotation;
  hb::Ref<Cart> carCart;
  hb::Ref<hb::Animator> animator;
  bool takingMoney = false;
  bool payMoney = false;
  float idleTime = 0;
  float gravity = 9.8f;
  hb::Vec3 _velocity;
  float spawnTime = 0;
  hb::Ref<AIController> farmertoslap;

  // Seconds without moving or working after which the idle marker shows.
  static constexpr float kIdleMarkerSeconds = 15;
  // No boost makes the character faster than this.
  static constexpr float kMaxSpeed = 12;

  void Grab(Stack* stack);
  // The contact rule of a farm place ("Farm", "Farm2", "Farm3").
  void WorkFarm(FarmSlot* farm);
  // One collection step from a money pile, unless one runs or the checkout pays in.
  void TakeMyMoney(MoneyPiile* piile);
  hb::Routine DelayTake(hb::Ref<MoneyPiile> piile);
  // One payment step into a pad, unless one runs or nothing is owed.
  void PayMoney(Unlock* unlock);
  hb::Routine DelayPay(hb::Ref<Unlock> unlock);
  void ApplyGravity();
  // Working where it stands (which keeps the idle marker away).
  bool Busy() const;
  // Boards the car whose collision volume is `other` (the car offer's button).
  void GetCar(hb::TriggerVolume* other);
  // Leaves the car (on the car's controller, when the fuel has run out).
  void GetOff();
  // The slap button: wakes the farm worker whose slap zone the player stands
  // in and plays the slap sound.
  void onbuttonclick();
  hb::TweenPtr ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                                 std::function<void()> onComplete = {});

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnTriggerEnter(hb::TriggerVolume& other) override;
  void OnTriggerStay(hb::TriggerVolume& other) override;
  void OnTriggerExit(hb::TriggerVolume& other) override;

 private:
  void Show(hb::Ref<hb::SceneObject>& obj, bool on);
  // Shows or hides one of the HUD's buttons (none while there is no HUD).
  void ShowHud(hb::Ref<hb::SceneObject> UIManager::*button, bool on);
  void Board(PlayerControl* carControl);
  // The frame in which a sleeping hand's slap zone last took the player.
  uint64_t sleeperFrame_ = ~uint64_t(0);
  hb::Ref<hb::SceneObject> farmObject_;  // the farm place last stood on, and its FarmSlot
  hb::Ref<FarmSlot> farmSlot_;
};
