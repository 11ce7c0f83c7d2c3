/*
 * Runs one spin at a time. A button or caller reaches TurnWheel, which draws a sector by weight
 * and fixes the stop angle; Update then eases the disc there, clicking at boundaries, and runs the
 * sector's reward. `_isStarted` blocks a second start until the disc stops. The free spin's
 * cooldown lives in the game manager: this code sets and reads it but does not count it down.
 */
#include "game/rewards/FortuneWheelManager.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "game/rewards/SpinRewardControler.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/ui/Text.h"

namespace {

hb::Text* ButtonText(hb::Button* b) {
  if (!b) return nullptr;
  hb::SceneObject* c = b->object()->child(0);
  return c ? c->GetComponent<hb::Text>() : nullptr;
}

}  // namespace

void FortuneWheelManager::Start() {
  if (spinReward && spinReward->first) DisableButton(btnClose.get());
}

void FortuneWheelManager::DisableButton(hb::Button* button) {
  if (button) button->interactable = false;
}

void FortuneWheelManager::EnableButton(hb::Button* button) {
  if (button) button->interactable = true;
}

void FortuneWheelManager::TurnWheelButtonClick() {
  GameManager* gm = GameManager::instance.get();
  // A press during a spin would restart it and lose the running prize.
  if (!gm || _isStarted || gm->freeSpinTimer > 0) return;
  gm->freeSpinTimer = kFreeSpinCooldown;
  TurnWheel(true);
}

void FortuneWheelManager::TurnWheelForAds() { TurnWheel(false); }

void FortuneWheelManager::TurnWheelForFree() { TurnWheel(true); }

void FortuneWheelManager::TurnWheel(bool free) {
  (void)free;  // both kinds turn the same way; only who may start them differs
  const int32_t n = int32_t(Sectors.size());
  if (n == 0) {
    if (!warnedNoSectors_)
      hb::Log::Warning("Fortune wheel " + object()->name + " has no sectors; the spin does nothing");
    warnedNoSectors_ = true;
    return;
  }
  if (_isStarted) return;
  if (SoundManager* sm = SoundManager::instance.get())
    sm->CreateSound(sm->Slot(kStartSoundSlot), transform().position(), 1);
  _currentLerpRotationTime = 0;
  // Whole degrees: 8 sectors give a step of 45, so sector 2 has the angle 45 × 3 = 135.
  const int32_t step = 360 / n;
  auto angleOf = [step](int32_t i) { return float(step * (i + 1)); };
  float total = 0;
  for (const auto& s : Sectors) total += s.Probability;
  // Weights need not add up to 100. With 10, 0 and 30, a roll of 10 takes sector 0 and a roll of
  // 10.5 takes sector 2. If every weight is 0 nothing matches and sector 0 is used.
  const float r = hb::Random::Range(0.0f, total);
  int32_t chosen = 0;
  float sum = 0;
  bool found = false;
  for (int32_t i = 0; i < n; ++i) {
    sum += Sectors[size_t(i)].Probability;
    // A sector of weight 0 is never drawn, not even by a roll of exactly 0.
    if (sum >= r && Sectors[size_t(i)].Probability > 0) {
      chosen = i;
      found = true;
      break;
    }
  }
  if (!found) chosen = 0;  // rounding only
  _finalSector = chosen;
  // 1800 is the five turns and 20 the pointer's offset, so angle 135 gives 1915.
  _finalAngle = angleOf(chosen) + 1800 - 20;
  _isStarted = true;
  DisableButton(FreeTurnButton.get());
  DisableButton(PaidTurnButton.get());
  DisableButton(btnClose.get());
}

// Update calls this every frame, which keeps the remaining time on the label current. A running
// cooldown keeps the button off whether or not the disc turns.
void FortuneWheelManager::ShowFreeButton(bool spinning) {
  GameManager* gm = GameManager::instance.get();
  hb::Button* free = FreeTurnButton.get();
  if (!gm || !free) return;
  hb::Text* text = ButtonText(free);
  if (gm->freeSpinTimer > 0) {
    if (text) text->text = UIManager::FormatTime(gm->freeSpinTimer);
    DisableButton(free);
  } else {
    // Never pressable while the disc turns.
    free->interactable = !spinning;
    if (LanguageManager* lm = LanguageManager::instance.get(); lm && text) lm->SetText(kFreeTextId, text, false);
  }
}

float FortuneWheelManager::DiscAngle() const {
  return Circle ? Circle->transform.localEulerAngles().z : 0.0f;
}

// Clicks at most once a frame, however many boundaries the disc passed. With 8 sectors, sector 0
// rests at 25, where the index is 1; it becomes 2 at 47.5, halfway to sector 1.
void FortuneWheelManager::Tick(float before, float after) {
  if (!tickClip || Sectors.empty() || after <= before) return;
  const float step = float(360 / int32_t(Sectors.size()));
  // Boundaries sit half a sector from each sector's resting angle.
  auto index = [&](float a) { return std::floor((a + 20 + step * 0.5f) / step); };
  if (index(after) != index(before))
    if (SoundManager* sm = SoundManager::instance.get()) sm->CreateSound(tickClip, transform().position(), tickVolume);
}

void FortuneWheelManager::Update() {
  ShowFreeButton(_isStarted);
  if (!_isStarted) return;
  const float t = _currentLerpRotationTime + hb::Time::deltaTime();
  _currentLerpRotationTime = t;
  if (t <= kSpinSeconds) {
    const float p = t / kSpinSeconds;
    const float s = std::clamp(p * p * p * (p * (6 * p - 15) + 10), 0.0f, 1.0f);
    const float z = _startAngle + (_finalAngle - _startAngle) * s;
    if (Circle) {
      const float before = lastAngle_;
      Circle->transform.localRotation = hb::Quat::Euler(0, 0, z);
      lastAngle_ = z;
      Tick(before, z);
    }
    return;
  }
  _currentLerpRotationTime = kSpinSeconds;
  // The spin is closed before the reward runs, so a reward that starts another spin finds the lock
  // open and the start angle in place.
  _isStarted = false;
  ShowFreeButton(false);
  EnableButton(PaidTurnButton.get());
  EnableButton(btnClose.get());
  // 1915 becomes 115: the same pose without the whole turns, from which the next spin starts.
  _startAngle = std::fmod(_finalAngle, 360.0f);
  lastAngle_ = _startAngle;
  ++spinsFinished;
  if (_finalSector >= 0 && _finalSector < int32_t(Sectors.size())) {
    // Copied: the reward may change the sectors.
    auto reward = Sectors[size_t(_finalSector)].RewardCallback;
    if (reward) reward();
  }
}

void FortuneWheelManager::RewardCoins(float awardCoins) {
  SpinRewardControler* prizes = spinReward.get();
  if (!prizes) return;
  // Fetching the action pays nothing; the call below does.
  auto action = prizes->first ? prizes->GetFirstPrice(awardCoins) : prizes->GetPrice(awardCoins);
  if (action) action();
  if (prizes->first) StartRoutine(DelayDisable());
}

hb::Routine FortuneWheelManager::DelayDisable() {
  // At 60 frames a second the longest stream, 25 icons with up to 1.5 s of flight each, lands
  // within 2 s, before the popup goes.
  co_await hb::Wait(3.0f);
  object()->SetActive(false);
}
