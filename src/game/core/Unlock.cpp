/*
 * Takes a pad from its starting price to its opening. DecideStart fills `remain` once the game
 * manager has loaded; after that Update watches `remain` and starts DelayUnlock when nothing is
 * owed, whoever lowered it. Ad pads have a second way in: CheckAdFor15Seconds shows them, the
 * trigger events start and stop WaitOpen, and an earned reward starts RewardAdDelayUnlock. Both
 * openings go through Reveal and then FinishOpening, and the flags `opening` and `unlocked` keep
 * Update from starting another one.
 */
#include "game/core/Unlock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/rewards/AdsManager.h"
#include "game/rewards/EffectManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/TweenEffects.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

// Gives the position of `entry` in the list, or -1 when it is absent. A null entry also gives -1;
// without that test it would match the first empty reference in the list.
int32_t IndexIn(const std::vector<hb::Ref<hb::SceneObject>>& order, const hb::SceneObject* entry) {
  for (size_t i = 0; i < order.size(); ++i)
    if (entry && order[i].get() == entry) return int32_t(i);
  return -1;
}

// The replaceable hook wins over AdsManager when it is set; with neither present the answer is no.
bool AdReady() {
  if (Unlock::rewardedAdReady) return Unlock::rewardedAdReady();
  AdsManager* ads = AdsManager::Instance.get();
  return ads && ads->IsRewardedAdReady();
}

// Chooses its service in the same order as AdReady, so the service that reported an ad is also the
// one asked to show it. With neither, the callback is dropped and no reward follows.
void ShowAd(std::function<void()> onRewardEarned) {
  if (Unlock::showRewardedAd) {
    Unlock::showRewardedAd(std::move(onRewardEarned));
  } else if (AdsManager* ads = AdsManager::Instance.get()) {
    ads->ShowRewardedAd(std::move(onRewardEarned));
  }
}

// The function is installed only if the slot is empty. It captures no pad and looks up the one it
// is given, so it does not matter which pad registers first or whether that pad still exists.
void RegisterPadSources() {
  // A pad that has not decided its start yet still owes its full price: an
  // offered pad saved in its first frame must not be written down as paid.
  if (!DataManager::sources.padRemain)
    DataManager::sources.padRemain = [](hb::SceneObject* pad) {
      Unlock* u = pad ? pad->GetComponent<Unlock>() : nullptr;
      if (!u) return 0.0f;
      return u->load ? u->remain : u->price;
    };
}

}  // namespace

void Unlock::OnCreate() {
  RegisterPadSources();
  // Applied once: later enables and restarts of the pad keep this price.
  const int multiplier = hb::SettingsStore::Get().GetInt(MultiplierForReset, 1);
  // Start copies price into remain, so the multiplier has to be applied before that; a price of 50
  // with a stored 3 becomes 150.
  price *= float(multiplier);
}

void Unlock::Start() {
  box = object()->GetComponent<hb::TriggerVolume>();
  remain = price;
  transform().SetRotation(hb::Quat::Euler(0, 90, 0));
}

void Unlock::OnEnable() {
  // A pad switched off mid-opening lost that routine with it.
  if (!unlocked) opening = false;
  if (unlockByRewardAd) adCheckRoutine = StartRoutine(CheckAdFor15Seconds());
}

void Unlock::OnDisable() {
  if (adCheckRoutine) StopRoutine(adCheckRoutine);
  // Stopping the check and clearing its handle leaves OnEnable free to begin a fresh 15 seconds
  // without two checks running side by side.
  adCheckRoutine = {};
}

// Settles what the pad owes at the start. While the game manager is missing or not loaded it
// returns with `load` still false, so Update calls it again on the next frame.
void Unlock::DecideStart() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !gm->load) return;
  DataManager* dm = DataManager::instance.get();
  const GameData* record = dm && dm->gameData ? &*dm->gameData : nullptr;
  if (gm->playTime < 3 && record) {
    // What was still owed belongs to the one pad that was on offer when the
    // game was saved; every other pad starts at its price.
    const int32_t n = int32_t(gm->unlockOrder.size());
    // Keeps a saved index inside the list: with 5 entries a stored 7 becomes 4. For an empty list
    // the upper bound is held at 0, and the test `c < n` below then rejects it.
    const int32_t c = std::clamp(record->currentUnlocked, 0, std::max(n - 1, 0));
    // The order lists area entries, not pads, so the comparison needs the entry's second child.
    hb::SceneObject* offered = c < n && gm->unlockOrder[size_t(c)] ? gm->unlockOrder[size_t(c)]->child(1) : nullptr;
    remain = (!unlockByRewardAd && offered == object()) ? record->unlockMoney : price;
  } else if (gm->playTime >= 3) {
    remain = price;
  }
  load = true;
}

void Unlock::Update() {
  // Less than one unit counts as paid. The label shows the floored amount, so a leftover 0.6 would
  // otherwise read 0 and still block the opening.
  if (remain < 1) remain = 0;
  if (unlockTime < 2) unlockTime += hb::Time::deltaTime();
  if (!load) {
    DecideStart();
    // Nothing below may run before the start is decided, or a pad could open or show a price on an
    // amount that is about to change.
    return;
  }
  if (unlocked) return;
  GameManager* gm = GameManager::instance.get();
  if (minLevel > 0 && gm) {
    hb::SceneObject* visuals = object()->child(0);
    if (gm->level < minLevel) {
      if (visuals && visuals->activeSelf()) visuals->SetActive(false);
      if (hb::TriggerVolume* b = box.get()) b->SetEnabled(false);
    } else {
      if (visuals) visuals->SetActive(true);
      if (hb::TriggerVolume* b = box.get()) b->SetEnabled(true);
      // Setting the level to 0 switches this whole block off, so the visuals are shown and the
      // focus routine is started once and not every frame.
      minLevel = 0;
      StartRoutine(GameManager::DelayFocus(hb::Ref<hb::SceneObject>(object())));
    }
  }
  if (hb::WorldText* t = priceText.get()) t->text = UIManager::FormatNumber(std::floor(remain));
  if (remain <= 0) {
    // One opening per pad: starting one every frame would restart the
    // unlock sound each time and pile routines up while the game is paused.
    if (!opening) {
      opening = true;
      StartRoutine(DelayUnlock());
    }
  } else if (hb::SceneObject* u = unlock.get(); u && u->activeSelf()) {
    // Whatever the pad guards is kept switched off as long as anything is owed, even if other code
    // turned it on.
    u->SetActive(false);
  }
}

// The part both openings share: it switches the guarded object on and sets `unlocked`, after which
// Update returns early. The pop and the rainbow are optional and are skipped when their managers
// are absent.
void Unlock::Reveal() {
  hb::SceneObject* u = unlock.get();
  if (u) u->SetActive(true);
  unlocked = true;
  if (TweenEffects* te = TweenEffects::instance.get(); te && u) te->PopOut(&u->transform, {1, 2, 1}, 0.4f);
  EffectManager* em = EffectManager::instance.get();
  if (em && em->rainbowUnlock) {
    // At the pad, turned as the effect itself is; gone once it has played.
    hb::SceneObject* rainbow = hb::Instantiate(em->rainbowUnlock);
    rainbow->transform.SetPosition(transform().position());
    hb::Destroy(rainbow, kRainbowSeconds);
  }
}

// Last step of both openings. The callers have already recorded the pad in the game manager and
// the experience is added first, so the save includes both. Switching the pad off comes last
// because that also ends the routines running on it.
void Unlock::FinishOpening() {
  if (GameManager* gm = GameManager::instance.get()) gm->currentExp += exp;
  virtualCamera = hb::FindWithTag("FocusCamera");
  if (hb::SceneObject* cam = virtualCamera.get()) cam->SetActive(false);
  // The record holds the new area at once, whatever happens to the app next.
  DataManager::SaveNow();
  object()->SetActive(false);
}

// Opens a paid pad. After a short wait it records the parent entry's index, reveals the area,
// moves the offer on and finishes. Without a game manager it ends early and `opening` stays set,
// so Update does not try again until the pad is re-enabled.
hb::Routine Unlock::DelayUnlock() {
  hb::SceneObject* u = unlock.get();
  if (SoundManager* s = SoundManager::instance.get()) s->PlaySound(s->Slot(u && u->CompareTag("Area") ? 2 : 1));
  co_await hb::Wait(0.3f);
  GameManager* gm = GameManager::instance.get();
  if (!gm) co_return;
  const int32_t i = IndexIn(gm->unlockOrder, object()->parent());
  hb::Log::Info(std::to_string(i));
  gm->shopUnlocked.push_back(i);
  Reveal();
  // Stops at the last index, so with 5 entries the offer never moves past 4.
  if (!unlockByRewardAd && gm->currentUnlocked < int32_t(gm->unlockOrder.size()) - 1) gm->currentUnlocked += 1;
  gm->UpdateUnlocked();
  FinishOpening();
}

// Opens a pad paid for by an ad. It differs from DelayUnlock in three ways: the index comes from
// and goes to the ad lists, currentUnlocked stays as it is because ad pads are no part of the paid
// order, and a worker is started if the hook is set.
hb::Routine Unlock::RewardAdDelayUnlock() {
  hb::SceneObject* u = unlock.get();
  if (SoundManager* s = SoundManager::instance.get()) s->PlaySound(s->Slot(u && u->CompareTag("Area") ? 2 : 1));
  co_await hb::Wait(0.3f);
  GameManager* gm = GameManager::instance.get();
  if (!gm) co_return;
  const int32_t i = IndexIn(gm->videoAdUnlockOrder, object()->parent());
  hb::Log::Info(std::to_string(i));
  gm->videoAdShopUnlocked.push_back(i);
  Reveal();
  if (startWorker) startWorker(unlock.get());
  gm->UpdateUnlocked();
  FinishOpening();
}

// Asks for an ad once per frame for up to 15 seconds. On success it switches on the visuals and
// the collider; on a timeout it leaves them as they are, and the next OnEnable starts another try.
hb::Routine Unlock::CheckAdFor15Seconds() {
  float waited = 0;
  while (waited < kAdWaitSeconds) {
    if (AdReady()) {
      hb::Log::Info("Rewarded Ad became ready within 15 seconds, unlocking with ad.");
      for (auto& v : visualsToDisable)
        if (hb::SceneObject* o = v.get()) o->SetActive(true);
      if (hb::TriggerVolume* c = unlockCollider.get()) c->SetEnabled(true);
      co_return;
    }
    co_await hb::NextFrame();
    waited += hb::Time::deltaTime();
  }
  hb::Log::Info("Rewarded Ad was not ready after 15 seconds.");
}

void Unlock::HideSlider(float value) {
  if (hb::Slider* s = progressSlider.get()) {
    s->SetValue(value);
    s->object()->SetActive(false);
  }
}

// Fills the slider while the player stands on the pad. It ends in one of two ways, a full hold
// that asks for the ad or a player who left, and clears waitRoutine in both.
hb::Routine Unlock::WaitOpen() {
  if (hb::Slider* s = progressSlider.get()) s->object()->SetActive(true);
  float elapsed = 0;
  bool firstFrame = true;
  while (true) {
    if (!firstFrame && elapsed >= kHoldSeconds) {
      HideSlider(1);
      waitRoutine = {};
      // The reward may arrive long after this routine has ended, so the callback holds a reference
      // it can test instead of a bare pointer. triggerCheck stays false here, which means the
      // player must step off before another hold can begin.
      hb::Ref<Unlock> self(this);
      ShowAd([self] {
        if (Unlock* pad = self.get()) pad->OnRewardEarned();
      });
      co_return;
    }
    firstFrame = false;
    if (!playerInside) {
      HideSlider(0);
      triggerCheck = true;
      waitRoutine = {};
      co_return;
    }
    elapsed += hb::Time::deltaTime();
    // After 1.5 of the 3 seconds the slider stands at 0.5; the clamp catches a last frame that
    // overshoots.
    if (hb::Slider* s = progressSlider.get()) s->SetValue(std::clamp(elapsed / kHoldSeconds, 0.0f, 1.0f));
    co_await hb::NextFrame();
  }
}

void Unlock::OnRewardEarned() {
  // A late or repeated reward for an opened or switched-off pad is ignored.
  if (unlocked || !object()->activeInHierarchy()) return;
  remain = 0;
  // Marks the start as decided, so DecideStart cannot put a price back into `remain` during the
  // opening.
  load = true;
  // This opening is the pad's one: the frame update must not start a paid one.
  opening = true;
  StartRoutine(RewardAdDelayUnlock());
}

void Unlock::OnTriggerEnter(hb::TriggerVolume& other) {
  if (!other.object()->CompareTag("Player")) return;
  playerInside = true;
  if (unlockByRewardAd && triggerCheck) {
    triggerCheck = false;
    waitRoutine = StartRoutine(WaitOpen());
  }
}

// Stepping off cancels the hold at once: time already spent is lost, and triggerCheck lets the
// next entry start from zero.
void Unlock::OnTriggerExit(hb::TriggerVolume& other) {
  if (!other.object()->CompareTag("Player")) return;
  playerInside = false;
  if (waitRoutine) StopRoutine(waitRoutine);
  waitRoutine = {};
  HideSlider(0);
  triggerCheck = true;
}
