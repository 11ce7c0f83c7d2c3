#pragma once
// A wheel-of-fortune popup: a disc of weighted sectors turned by the free
// button (once every 10 minutes) or the paid button (at any time). The
// sector is drawn when the spin starts; the disc then turns for 4 s with a
// smootherstep ease, five turns past the sector, and the sector's reward
// runs. On the first-run wheel the close button stays off until the spin
// ends and the popup closes itself 3 s after the prize.
//
// Sector i is under the pointer when the disc's z rotation is a(i) − 20°,
// with a(i) = (360 / n) × (i + 1) in whole degrees.
#include <cstdint>
#include <vector>

#include "game/rewards/FortuneWheelSector.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

class SpinRewardControler;

class FortuneWheelManager : public hb::Component {
 public:
  hb::Ref<hb::Button> PaidTurnButton;
  // Its first child holds the button's text.
  hb::Ref<hb::Button> FreeTurnButton;
  hb::Ref<hb::Button> btnClose;
  hb::Ref<hb::SceneObject> Circle;
  bool _isStarted = false;
  std::vector<FortuneWheelSector> Sectors;
  float _finalAngle = 0;
  float _startAngle = 0;
  float _currentLerpRotationTime = 0;
  // Index in Sectors of the sector drawn for the running spin, or -1.
  int32_t _finalSector = -1;
  hb::Ref<SpinRewardControler> spinReward;

  // A short click each time a sector boundary passes the pointer (a scene value).
  hb::ClipPtr tickClip;
  float tickVolume = 0.35f;
  // Spins that ran to their prize (the state summary reads it).
  int32_t spinsFinished = 0;

  static constexpr float kSpinSeconds = 4;
  static constexpr float kFreeSpinCooldown = 600;
  static constexpr int kStartSoundSlot = 10;
  static constexpr int kFreeTextId = 35;

  // The free button: spins when the cooldown is over, and starts it again.
  void TurnWheelButtonClick();
  // The paid button: spins at once; the cooldown is left alone.
  void TurnWheelForAds();
  // Spins without looking at the cooldown.
  void TurnWheelForFree();
  // Bound to every sector's RewardCallback with its prize number.
  void RewardCoins(float awardCoins);
  void DisableButton(hb::Button* button);
  void EnableButton(hb::Button* button);

  // The disc's z rotation now, in degrees.
  float DiscAngle() const;

  void Start() override;
  void Update() override;

 private:
  void TurnWheel(bool free);
  void ShowFreeButton(bool spinning);
  void Tick(float angleBefore, float angleAfter);
  hb::Routine DelayDisable();
  bool warnedNoSectors_ = false;
  float lastAngle_ = 0;  // of the previous animated frame, for the ticks
};
