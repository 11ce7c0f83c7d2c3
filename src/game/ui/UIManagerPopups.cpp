// The overlay's popups: slide in and out, the upgrade screen's tabs, the
// level-up popup and its two rewards, the help offer at a pad, and the banner
// of the first theft.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/rewards/AdsManager.h"
#include "game/ui/UIManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UiSystem.h"

namespace {

// A fifth of the screen height in whole pixels: the overshoot of a slide.
float Fifth() { return float(int(hb::UiSystem::Get().screenHeight()) / 5); }

// Rounded up before formatting, so a reward of 12.2 reads "+13".
std::string Plus(float v) { return "+" + UIManager::FormatNumber(std::ceil(v)); }

}  // namespace

// A child named "Panel" with a rect wins; otherwise the first child having both a rect and an
// image is taken. Null is a normal result, which OpenPopUp and TurnOffPopUp accept.
hb::RectTransform* UIManager::PanelOf(hb::SceneObject* canvas) {
  if (!canvas) return nullptr;
  if (hb::SceneObject* named = canvas->FindChild("Panel"))
    if (auto* rt = named->GetComponent<hb::RectTransform>()) return rt;
  for (hb::SceneObject* c : canvas->children())
    if (auto* rt = c->GetComponent<hb::RectTransform>(); rt && c->GetComponent<hb::Image>()) return rt;
  return nullptr;
}

void UIManager::OpenPopUp(hb::RectTransform* panel) {
  if (!panel) return;
  hb::SceneObject* o = panel->object();
  const hb::Vec2 p = panel->anchoredPosition;
  const float h = hb::UiSystem::Get().screenHeight();
  // Moved at once, not by the sequence, so the panel is already out of place during the opening
  // wait.
  panel->anchoredPosition = {p.x, -h};
  auto seq = hb::Tweens::NewSequence(o);
  seq->AppendInterval(0.5f)
      ->Append(hb::Tweens::AnchorPos(o, {p.x, p.y + Fifth()}, 0.5f)->SetEase(hb::Ease::OutQuad))
      ->Append(hb::Tweens::AnchorPos(o, p, 0.5f)->SetEase(hb::Ease::OutQuad));
}

void UIManager::TurnOffPopUp(hb::RectTransform* panel) {
  if (!panel || hb::Tweens::IsTweening(panel->object())) return;
  StartRoutine(ClosePopUp(panel));
}

// Takes a Ref because the panel may be destroyed during the waits; it is looked up again after
// each one. The resting position and colour are saved first and put back at the end, since the
// next OpenPopUp reads its target from the panel itself.
hb::Routine UIManager::ClosePopUp(hb::Ref<hb::RectTransform> panelRef) {
  co_await hb::Wait(0.2f);
  hb::RectTransform* panel = panelRef.get();
  if (!panel) co_return;
  hb::SceneObject* o = panel->object();
  hb::SceneObject* parent = o->parent();
  const hb::Vec2 p = panel->anchoredPosition;
  hb::Image* picture = o->GetComponent<hb::Image>();
  const hb::Color c = picture ? picture->color : hb::Color{};
  if (picture) picture->color.a = 0;
  const float h = hb::UiSystem::Get().screenHeight();
  // Shared, not a local of this routine: the routine may end (its object
  // switched off) while the slide still runs.
  auto done = std::make_shared<bool>(false);
  auto seq = hb::Tweens::NewSequence(o);
  // With height 1000 and rest at y 0, the panel rises to 200 in half a second, then drops to -1500
  // in one second.
  seq->Append(hb::Tweens::AnchorPos(o, {p.x, p.y + Fifth()}, 0.5f)->SetEase(hb::Ease::OutQuad))
      ->Append(hb::Tweens::AnchorPos(o, {p.x, p.y - 1.5f * h}, 1.0f)->SetEase(hb::Ease::OutQuad))
      ->SetUpdate(true)
      ->OnComplete([done] { *done = true; });
  while (!*done && panelRef.get()) co_await hb::NextFrame();
  if (!panelRef.get()) co_return;
  // The canvas goes off before the panel is put back, so nothing flashes.
  if (parent) parent->SetActive(false);
  if (picture) picture->color = c;
  panel->anchoredPosition = p;
  // Set last, once the canvas is off and the panel is back in place.
  if (GameManager* gm = GameManager::instance.get()) gm->gainExp = true;
}

namespace {

// A tab's button is the parent of its "selected" picture; only its Button
// component is switched, so the picture under it stays visible.
void EnableParentButton(hb::SceneObject* mark, bool on) {
  if (!mark || !mark->parent()) return;
  if (auto* b = mark->parent()->GetComponent<hb::Button>()) b->SetEnabled(on);
}

}  // namespace

// Everything is switched off before the chosen tab goes on, so the previous tab need not be
// remembered. A negative index leaves all tabs closed and their buttons enabled. The two lists are
// bounds-checked separately, so an index past one still works on the other.
void UIManager::OpenTab(int32_t tabIndex) {
  for (auto& t : tabs)
    if (hb::SceneObject* o = t.get()) o->SetActive(false);
  for (auto& b : tabBtnImages)
    if (hb::SceneObject* o = b.get()) {
      o->SetActive(false);
      EnableParentButton(o, true);
    }
  if (tabIndex < 0) return;
  if (size_t(tabIndex) < tabs.size())
    if (hb::SceneObject* t = tabs[size_t(tabIndex)].get()) {
      t->SetActive(true);
      if (auto* list = t->GetComponentInChildren<hb::ScrollList>()) list->ScrollToTop();
    }
  if (size_t(tabIndex) < tabBtnImages.size())
    if (hb::SceneObject* b = tabBtnImages[size_t(tabIndex)].get()) {
      b->SetActive(true);
      // The open tab's own button is disabled until another OpenTab call enables it again.
      EnableParentButton(b, false);
    }
}

void UIManager::UpdateLevelUpUI(int32_t oldCartValue, int32_t newCartValue, float rewardValue, float bonusExp) {
  if (oldCart) oldCart->text = std::to_string(oldCartValue);
  if (newCart) newCart->text = std::to_string(newCartValue);
  if (reward) reward->text = Plus(rewardValue);
  if (expBonus) expBonus->text = Plus(bonusExp);
  // The claims pay from this unrounded value, not from the text, which Plus has rounded up.
  oldReward = rewardValue;
}

// If the popup is already showing, only its numbers change: a second OpenPopUp could take a
// mid-slide position as the resting place.
void UIManager::ShowLevelUp(int32_t oldCartValue, int32_t newCartValue, float rewardValue, float bonusExp) {
  levelUpRewardPending = true;
  if (hb::SceneObject* popup = UILevelUp.get()) {
    if (!popup->activeSelf()) {
      popup->SetActive(true);
      OpenPopUp(PanelOf(popup));
    }
  }
  UpdateLevelUpUI(oldCartValue, newCartValue, rewardValue, bonusExp);
}

// The bonus is 13 percent of maxExp: 100 gives 13. The game manager is checked before the flag is
// cleared, so a claim without one does not use up the reward.
void UIManager::GetLevelUpRewardFree(hb::SceneObject* canvas) {
  GameManager* gm = GameManager::instance.get();
  if (!gm || !levelUpRewardPending) return;
  levelUpRewardPending = false;
  StartRoutine(gm->GiveLevelUpReward(oldReward, gm->maxExp * 1.3f / 10.0f, false));
  TurnOffPopUp(PanelOf(canvas));
}

// Claims through a rewarded ad. The pending flag is tested before the ad and again in its
// callback, because the free claim may have taken the reward in between. Refs are captured since
// the overlay or canvas may be gone by then.
void UIManager::GetLevelUpRewardAds(hb::SceneObject* canvas) {
  AdsManager* ads = AdsManager::Instance.get();
  if (!ads || !levelUpRewardPending) return;
  hb::Ref<UIManager> self(this);
  hb::Ref<hb::SceneObject> canvasRef(canvas);
  ads->ShowRewardedAd([self, canvasRef] {
    UIManager* ui = self.get();
    if (!ui || !ui->levelUpRewardPending) return;
    ui->levelUpRewardPending = false;
    ui->Delay(
        [self, canvasRef] {
          UIManager* ui = self.get();
          GameManager* gm = GameManager::instance.get();
          if (!ui || !gm) return;
          ui->StartRoutine(gm->GiveLevelUpReward(ui->oldReward, gm->maxExp * 1.3f / 10.0f, true));
          // OnClickInter needs interTimer at 45 or more, so it cannot start a play countdown until
          // the timer has climbed back.
          gm->interTimer = 0;
          gm->playTimer = 0;
          ui->TurnOffPopUp(PanelOf(canvasRef.get()));
        },
        0.2f);
  });
}

void UIManager::HandleStealingUI() { StartRoutine(StealingBanner()); }

namespace {

// The banner's height: its anchored position when it is a UI rect.
float BannerY(hb::SceneObject* b) {
  if (auto* rt = b->GetComponent<hb::RectTransform>()) return rt->anchoredPosition.y;
  return b->transform.localPosition.y;
}

// Moves a rect by its anchored position and anything else by its local one, matching BannerY, so
// the height read and the height written are in the same space.
hb::TweenPtr MoveBanner(hb::SceneObject* b, float y, hb::Ease ease, std::shared_ptr<bool> done) {
  hb::TweenPtr t;
  if (auto* rt = b->GetComponent<hb::RectTransform>())
    t = hb::Tweens::AnchorPos(b, {rt->anchoredPosition.x, y}, 1.0f);
  else
    t = hb::Tweens::LocalMoveY(b, y, 1.0f);
  return t->SetEase(ease)->OnComplete([done] { *done = true; });
}

}  // namespace

hb::Routine UIManager::StealingBanner() {
  hb::SceneObject* banner = targetToEnable.get();
  if (!banner) co_return;
  hb::Ref<hb::SceneObject> ref(banner);
  banner->SetActive(true);
  // Read before the first move, because the way back needs it: a banner at 500 goes to -520 and
  // returns to 500.
  const float y0 = BannerY(banner);
  auto down = std::make_shared<bool>(false);
  MoveBanner(banner, y0 - 1020, hb::Ease::OutCubic, down);
  while (!*down && ref.get()) co_await hb::NextFrame();
  co_await hb::WaitRealtime(3.0f);
  if (!ref.get()) co_return;
  auto up = std::make_shared<bool>(false);
  MoveBanner(ref.get(), y0, hb::Ease::InCubic, up);
  while (!*up && ref.get()) co_await hb::NextFrame();
  if (hb::SceneObject* b = ref.get()) b->SetActive(false);
  hb::Log::Info("Target hidden again after sliding.");
}

namespace {

// The pad the help is for: the first money pad in the scene. Ad pads stand
// beside it, open through an ad of their own and have no price to lower.
Unlock* MoneyPadOnOffer() {
  for (Unlock* u : hb::Engine::Get().FindAll<Unlock>())
    if (!u->unlockByRewardAd) return u;
  return nullptr;
}

}  // namespace

// Offers help only to a player with exactly zero money and something already unlocked. The request
// flag is cleared only when a pad qualifies, so until then later calls try again.
void UIManager::ShowUnlockReward() {
  GameManager* gm = GameManager::instance.get();
  if (!shouldShowUnlockReward || !gm || gm->money != 0 || gm->currentUnlocked == 0) return;
  Unlock* pad = MoneyPadOnOffer();
  if (!pad || pad->remain < 1) return;
  shouldShowUnlockReward = false;
  StartRoutine(UnlockRewardCheck(pad->object()));
}

hb::Routine UIManager::UnlockRewardCheck(hb::Ref<hb::SceneObject> padObject) {
  co_await hb::NextFrame();
  GameManager* gm = GameManager::instance.get();
  hb::SceneObject* o = padObject.get();
  Unlock* pad = o ? o->GetComponent<Unlock>() : nullptr;
  // Checked again because a frame has passed and money may have come in.
  if (!gm || !pad || gm->money != 0) co_return;
  // An untouched pad gets no offer: with price 100, remain 100 and unlockTime 1 the routine stops,
  // while remain 60 lets it go on.
  if (!(pad->unlockTime > 1 || pad->remain != pad->price)) co_return;
  helpPad = pad;
  if (hb::SceneObject* popup = unlockRewardUI.get(); popup && !popup->activeSelf()) {
    popup->SetActive(true);
    OpenPopUp(PanelOf(popup));
  }
}

void UIManager::AcceptUnlockHelp() {
  AdsManager* ads = AdsManager::Instance.get();
  if (!ads) return;
  hb::Ref<UIManager> self(this);
  ads->ShowRewardedAd([self] {
    UIManager* ui = self.get();
    if (!ui) return;
    // The pad may have been paid off during the ad; without the remain test, the lower limit of 1
    // below would put a debt back on it.
    if (Unlock* pad = ui->helpPad.get(); pad && pad->remain >= 1) {
      // Part of the price, never all of it: the player still pays in the rest.
      const float help = std::max(1.0f, std::floor(pad->price * kUnlockHelpShare));
      const float before = pad->remain;
      // For a price of 100 the help is 30: remain 60 becomes 30, but remain 20 stops at 1.
      pad->remain = std::max(1.0f, pad->remain - help);
      // Counts what was really taken off, 19 rather than 30 in the case of remain 20.
      ui->unlockHelpGiven += before - pad->remain;
      DataManager::SaveNow();
    }
    ui->helpPad = nullptr;
    ui->TurnOffPopUp(PanelOf(ui->unlockRewardUI.get()));
  });
}
