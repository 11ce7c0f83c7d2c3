/*
 * Presses the buttons around ad cards, the fortune wheel and the two boosts for the bot. A
 * component on the bot's object tries them in that order, and the first to claim the turn starts a
 * short pause. An ad card on screen therefore holds back the wheel, and a turning wheel holds back
 * the boosts.
 */
#include "app/AutoplayRewards.h"

#include "app/Autoplay.h"
#include "game/core/GameManager.h"
#include "game/rewards/AdsManager.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/SpinRewardControler.h"
#include "game/ui/UIManager.h"
#include "platform/app/HouseAds.h"
#include "platform/ui/Button.h"

namespace {

// Whether a player could press it now.
bool Pressable(hb::Button* b) {
  return b && b->isActiveAndEnabled() && b->interactable && b->object()->activeInHierarchy();
}

class RewardTaps : public hb::Component {
 public:
  // A person takes a moment between two taps.
  static constexpr float kReaction = 0.6f;

  // Unscaled time lets the pause run out even when the game's time scale is zero. If no handler
  // claims the turn, wait_ stays spent and the next frame looks again.
  void Update() override {
    wait_ -= hb::Time::unscaledDeltaTime();
    if (wait_ > 0) return;
    if (TapAdCard() || TapWheel() || TapBoost()) wait_ = kReaction;
  }

 private:
  bool Tap(hb::Button* b) {
    if (!Pressable(b)) return false;
    b->Click();
    return true;
  }

  // Windowed runs show ad cards; sit through them and close when allowed.
  bool TapAdCard() {
    auto* house = hb::Engine::Get().FindSystem<hb::ads::HouseAds>();
    if (!house || !house->cardShowing()) return false;
    if (house->cardRewarded() && !house->cardRewardGranted()) return true;  // watching
    // A card that cannot be closed yet still claims the turn, so nothing behind it gets pressed.
    return Tap(house->cardCloseButton()) || true;
  }

  bool TapWheel() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return false;
    // Every path through the body returns, so only the first wheel found is handled, and the code
    // after the loop runs only when there is none.
    for (FortuneWheelManager* w : hb::FindAll<FortuneWheelManager>()) {
      if (w->_isStarted) return true;  // watching it turn
      if (gm->freeSpinTimer <= 0 && Tap(w->FreeTurnButton.get())) return true;
      // Spun: the regular wheel is closed again; the first-run one closes itself.
      if (w->spinsFinished > 0 || gm->freeSpinTimer > 0) return Tap(w->btnClose.get());
      return false;
    }
    // With no wheel found and a free spin due, the button that opens it is reached as the parent
    // of the spin notice.
    UIManager* ui = UIManager::instance.get();
    if (gm->freeSpinTimer > 0 || !ui || !ui->SpinNotice) return false;
    hb::SceneObject* wheelButton = ui->SpinNotice->parent();
    return wheelButton && Tap(wheelButton->GetComponent<hb::Button>());
  }

  bool TapBoost() {
    GameManager* gm = GameManager::instance.get();
    UIManager* ui = UIManager::instance.get();
    AdsManager* ads = AdsManager::Instance.get();
    if (!gm || !ui || !ads || !ads->IsRewardedAdReady()) return false;
    // The boost buttons are reached through their countdown texts: the button sits on the text's
    // parent, and a missing text or parent gives null, which Tap refuses.
    auto button = [](hb::Text* t) {
      return t && t->object()->parent() ? t->object()->parent()->GetComponent<hb::Button>() : nullptr;
    };
    // One boost per turn, income first. With both idle, speed gets its tap on a later turn, once
    // the income boost is running or its button cannot be pressed.
    if (gm->incomeBoostTime <= 0 && Tap(button(ui->incomeRemain.get()))) return true;
    if (gm->speedBoostTime <= 0 && Tap(button(ui->speedRemain.get()))) return true;
    return false;
  }

  float wait_ = kReaction;
};

}  // namespace

void AddRewardsAutoplay(AutoplayBot& bot) { bot.object()->AddComponent<RewardTaps>(); }
