/*
 * Passes both boost presses through one shared path that shows a rewarded ad and, in its reward
 * callback, sets the matching timer on GameManager.
 */
#include "game/rewards/BoostButtons.h"

#include "game/core/GameManager.h"
#include "game/rewards/AdsManager.h"
#include "game/ui/UIManager.h"

void BoostButtons::Update() {
  if (UIManager* ui = UIManager::instance.get()) ui->UpdateBoostButton();
}

void BoostButtons::PressIncome() { Press(true); }

void BoostButtons::PressSpeed() { Press(false); }

void BoostButtons::Press(bool income) {
  AdsManager* ads = AdsManager::Instance.get();
  if (!ads || !ads->IsRewardedAdReady()) {
    if (noAdNotice && noticeParent) hb::Engine::Get().Instantiate(noAdNotice, noticeParent.get());
    return;
  }
  hb::Ref<BoostButtons> self(this);
  ads->ShowRewardedAd([self, income] {
    // The time is set, not added: with 40 s left a reward gives 150 s, not 190. It is granted even
    // if this component is gone by then; just the counter is skipped.
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    (income ? gm->incomeBoostTime : gm->speedBoostTime) = kBoostSeconds;
    if (BoostButtons* b = self.get()) ++(income ? b->incomeBought : b->speedBought);
  });
}
