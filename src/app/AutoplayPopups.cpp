/*
 * Handles the level-up popup, the offer of help with a pad and the upgrade screen by pressing
 * their buttons directly. A component on the bot's object looks at all three in a fixed order from
 * its frame update, and the first one that claims the turn starts a short pause before the next
 * look. Buying an upgrade spreads over several such turns: AffordableUpgrade picks a line, the
 * screen is opened, the matching row is pressed and the screen is closed again. The chosen line is
 * remembered between those turns.
 */
#include "app/AutoplayPopups.h"

#include "app/Autoplay.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/core/Unlock.h"
#include "game/goods/Goods.h"
#include "game/rewards/AdsManager.h"
#include "game/ui/GetUpgradeForTab.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeItem.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"

namespace {

bool Pressable(hb::Button* b) {
  return b && b->isActiveAndEnabled() && b->interactable && b->object()->activeInHierarchy();
}

hb::Button* ButtonNamed(hb::SceneObject* root, const std::string& name) {
  hb::SceneObject* o = root ? root->FindChild(name) : nullptr;
  return o ? o->GetComponent<hb::Button>() : nullptr;
}

// A panel still sliding takes no taps that count: wait until it rests.
bool Settled(hb::SceneObject* canvas) {
  // A canvas without a child named Panel counts as unsettled, so the callers keep waiting on it
  // rather than tapping.
  hb::SceneObject* panel = canvas ? canvas->FindChild("Panel") : nullptr;
  return panel && !hb::Tweens::IsTweening(panel);
}

// Keeps no step counter: each turn works out where it is from which popup is showing and whether
// target_ is set, so a popup that closes early leaves nothing to undo.
class PopupTaps : public hb::Component {
 public:
  static constexpr float kReaction = 0.6f;
  // Seconds between two looks at the upgrade screen.
  static constexpr float kShoppingInterval = 6.0f;

  // The pause between taps runs on unscaled time, so it still elapses when the game's time scale
  // is zero, while the shopping interval follows game time. The handlers are tried in order and
  // stop at the first true, which means "this turn is taken" even if nothing was pressed. That
  // keeps the bot from shopping behind an open popup.
  void Update() override {
    wait_ -= hb::Time::unscaledDeltaTime();
    shopping_ -= hb::Time::deltaTime();
    if (wait_ > 0) return;
    if (TakeLevelUpReward() || AnswerHelpOffer() || BuyUpgrade()) wait_ = kReaction;
  }

 private:
  bool Tap(hb::Button* b) {
    if (!Pressable(b)) return false;
    b->Click();
    return true;
  }

  bool TakeLevelUpReward() {
    UIManager* ui = UIManager::instance.get();
    hb::SceneObject* popup = ui ? ui->UILevelUp.get() : nullptr;
    if (!popup || !popup->activeInHierarchy()) return false;
    if (!Settled(popup) || !ui->levelUpRewardPending) return true;  // reading it, or it is closing
    hb::Log::Info("autoplay: goal: take the level-up reward");
    AdsManager* ads = AdsManager::Instance.get();
    if (ads && ads->IsRewardedAdReady() && Tap(ButtonNamed(popup, "ClaimAd"))) return true;
    // True whatever the tap did: as long as the popup shows, the later handlers must not run.
    return Tap(ButtonNamed(popup, "Claim")) || true;
  }

  // Broke on a pad: watch the ad for help when one is ready, else decline.
  bool AnswerHelpOffer() {
    UIManager* ui = UIManager::instance.get();
    hb::SceneObject* popup = ui ? ui->unlockRewardUI.get() : nullptr;
    if (!popup || !popup->activeInHierarchy()) return false;
    if (!Settled(popup)) return true;
    AdsManager* ads = AdsManager::Instance.get();
    if (ads && ads->IsRewardedAdReady() && Tap(ButtonNamed(popup, "WatchAd"))) {
      hb::Log::Info("autoplay: goal: watch an ad for help with the pad");
      return true;
    }
    return Tap(ButtonNamed(popup, "NoThanks")) || true;
  }

  bool BuyUpgrade() {
    UIManager* ui = UIManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    if (!ui || !gm) return false;
    hb::SceneObject* screen = nullptr;
    // The screen is found as the root of the first tab that is set.
    for (auto& t : ui->tabs)
      if (hb::SceneObject* tab = t.get()) {
        screen = tab->root();
        break;
      }
    if (!screen) return false;
    // An open screen is dealt with first, whatever the interval says. With a target the row is
    // pressed and target_ cleared, so the next turn falls through to Close; the interval restarts
    // only once Close was really pressed.
    if (screen->activeSelf()) {
      if (!Settled(screen)) return true;
      LevelMangament* want = target_.get();
      if (want) {
        for (UpgradeItem* row : hb::FindAll<UpgradeItem>())
          if (row->levelMangament.get() == want && Tap(row->upgradeBtn.get())) {
            hb::Log::Info("autoplay: upgrade " + std::to_string(want->level) + " bought");
            target_ = nullptr;
            return true;
          }
        hb::Log::Info("autoplay: upgrade of product " + std::to_string(want->goods ? want->goods->id : 0) +
                      " no longer affordable");
      }
      target_ = nullptr;
      if (Tap(ButtonNamed(screen, "Close"))) shopping_ = kShoppingInterval;
      return true;
    }
    // The interval spaces out the searches as well: with nothing to buy the next one comes after 6
    // * 0.25 = 1.5 seconds instead of on the next frame.
    if (shopping_ > 0 || !gm->draggable) return false;
    LevelMangament* l = AffordableUpgrade();
    if (!l) {
      shopping_ = kShoppingInterval * 0.25f;
      return false;
    }
    target_ = l;
    hb::SceneObject* hud = ui->object();
    if (!Tap(ButtonNamed(hud, "UpgradesButton"))) return false;
    hb::Log::Info("autoplay: goal: upgrade product " + std::to_string(l->goods ? l->goods->id : 0));
    return true;
  }

  float wait_ = kReaction;
  float shopping_ = kShoppingInterval;
  // The line chosen when the screen was opened; null while it is open means there is nothing left
  // to do but close it.
  hb::Ref<LevelMangament> target_;
};

}  // namespace

LevelMangament* AffordableUpgrade() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return nullptr;
  for (Unlock* pad : hb::FindAll<Unlock>())
    if (pad->playerInside && !pad->unlockByRewardAd && pad->remain > 0) return nullptr;
  // Stays 0 when no pad is showing or its debt cannot be asked for, and then only the purse limits
  // the price.
  float padRemain = 0;
  if (gm->currentUnlocked >= 0 && size_t(gm->currentUnlocked) < gm->unlockOrder.size() &&
      DataManager::sources.padRemain)
    if (hb::SceneObject* entry = gm->unlockOrder[size_t(gm->currentUnlocked)].get())
      if (hb::SceneObject* pad = entry->child(1); pad && pad->activeInHierarchy())
        padRemain = DataManager::sources.padRemain(pad);
  LevelMangament* best = nullptr;
  for (LevelMangament* l : hb::FindAll<LevelMangament>()) {
    // The current level is the index of the next price, so a line whose level has run past its
    // price list is skipped before the lookup below.
    if (!l->AreaOpen() || l->level >= LevelMangament::kMaxLevel || size_t(l->level) >= l->prices.size()) continue;
    const float price = l->prices[size_t(l->level)];
    if (price > gm->money) continue;
    // With 500 still owed on the pad the limit is 400: an upgrade for 350 may be bought, one for
    // 450 waits even if the purse covers it.
    if (padRemain > 0 && price > 0.8f * padRemain) continue;  // saving for the pad comes first
    if (!best || price < best->prices[size_t(best->level)]) best = l;
  }
  return best;
}

void AddPopupsAutoplay(AutoplayBot& bot) { bot.object()->AddComponent<PopupTaps>(); }
