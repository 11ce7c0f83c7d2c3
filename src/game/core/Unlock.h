#pragma once
// An unlock pad: a floor marker with a price. The player stands on it and
// money flows in one bill at a time (PlayerControl's payment step) until
// nothing is owed; then the pad reveals what it guards with a pop and a
// rainbow, adds its experience and offers the next area of the unlock order.
// Ad pads open through a rewarded ad instead: stand on them for 3 s.
//
// A pad is the second child of an area entry; its own first child holds its
// visuals (hidden while the player's level is below minLevel).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hb {
class SceneObject;
class Slider;
class TriggerVolume;
class WorldText;
}  // namespace hb

class Unlock : public hb::Component {
 public:
  hb::Ref<hb::WorldText> priceText;
  hb::Ref<hb::Slider> progressSlider;
  hb::Ref<hb::SceneObject> unlock;
  float exp = 0;
  hb::Ref<hb::SceneObject> virtualCamera;
  int32_t minLevel = 0;
  float price = 0;
  bool unlockByRewardAd = false;
  float remain = 0;
  bool unlocked = false;
  bool load = false;
  float unlockTime = 0;
  static constexpr const char* MultiplierForReset = "MultiplierRef";
  bool playerInside = false;
  hb::RoutineHandle waitRoutine;
  std::vector<hb::Ref<hb::SceneObject>> visualsToDisable;
  hb::Ref<hb::TriggerVolume> unlockCollider;
  hb::Ref<hb::TriggerVolume> box;
  hb::RoutineHandle adCheckRoutine;
  bool triggerCheck = true;
  // An opening routine runs (or ran): a paid pad starts exactly one.
  bool opening = false;

  // ---- links to the rewarded-ad service and the hired workers ------------
  // The ad service is asked through AdsManager unless these two are set (a
  // stand-in service); with neither an ad is never ready and ad pads stay
  // hidden. startWorker is filled by the hired workers; while empty a pad
  // has nobody to start.
  static inline std::function<bool()> rewardedAdReady;
  static inline std::function<void(std::function<void()> onRewardEarned)> showRewardedAd;
  // Starts the work and nap cycle of the worker on `hired` or its ancestors.
  static inline std::function<void(hb::SceneObject* hired)> startWorker;

  static constexpr float kHoldSeconds = 3;
  static constexpr float kAdWaitSeconds = 15;
  // The opening's rainbow is removed after this long, whatever it holds.
  static constexpr float kRainbowSeconds = 4;

  hb::Routine DelayUnlock();
  hb::Routine RewardAdDelayUnlock();
  hb::Routine CheckAdFor15Seconds();
  hb::Routine WaitOpen();
  // The ad was watched: the pad opens and hires its worker.
  void OnRewardEarned();

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(hb::TriggerVolume& other) override;
  void OnTriggerExit(hb::TriggerVolume& other) override;

 private:
  void DecideStart();
  void Reveal();
  void HideSlider(float value);
  void FinishOpening();
};
