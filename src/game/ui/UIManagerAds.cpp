// UIManager: the boost buttons and the ad breaks.
#include <string>

#include "game/core/GameManager.h"
#include "game/rewards/AdsManager.h"
#include "game/ui/UIManager.h"
#include "platform/ui/Button.h"

namespace {

// A boost button is the parent of its text; its first three children are its
// face (hidden while the boost runs, so only the time shows).
void RefreshBoost(hb::Text* text, float secondsLeft) {
  if (!text) return;
  const bool running = secondsLeft > 0;
  text->text = running ? UIManager::FormatTime(secondsLeft) : "3m";
  hb::SceneObject* button = text->object()->parent();
  if (!button) return;
  if (auto* b = button->GetComponent<hb::Button>()) b->SetEnabled(!running);
  for (int i : {2, 1, 0})
    if (hb::SceneObject* c = button->child(i); c && c != text->object()) c->SetActive(!running);
}

}  // namespace

void UIManager::UpdateBoostButton() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  RefreshBoost(incomeRemain.get(), gm->incomeBoostTime);
  RefreshBoost(speedRemain.get(), gm->speedBoostTime);
}

void UIManager::OnClickInter() {
  GameManager* gm = GameManager::instance.get();
  if (gm && gm->interTimer >= 45 && gm->totalPlayTime > 60) gm->playTimer = 40;
}

hb::Routine UIManager::AdBreak() {
  for (;;) {
    if (countdownTime > kAdBreakWarning) {
      co_await hb::Wait(1.0f);
      countdownTime -= 1;
      continue;
    }
    AdsManager* ads = AdsManager::Instance.get();
    if (ads && ads->IsInterstitialAdReady()) {
      if (adBreak) adBreak->SetActive(true);
      for (int32_t i = kAdBreakWarning; i > 0; --i) {
        if (timerText) timerText->text = std::to_string(i);
        co_await hb::Wait(1.0f);
      }
      if (adBreak) adBreak->SetActive(false);
      // The ad service may have gone during the countdown.
      if (AdsManager* now = AdsManager::Instance.get()) now->ShowInterstitialAd();
    } else {
      hb::Log::Info("Interstitial not ready, skipping this ad break.");
    }
    countdownTime = kAdBreakSeconds;
  }
}
