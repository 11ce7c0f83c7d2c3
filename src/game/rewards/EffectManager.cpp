/*
 * Turns rewards into icon flights whose arrival steps do the crediting. OnCreate plugs the two
 * effect calls into GameManager's static hooks; each call checks its HUD target, copies an icon
 * with Launch and hands an arrival step through MoveFromWorkSpaceToUI to ParabolicMovement, which
 * hangs it on the tween's completion. Arrival steps run a second or more after launch, so they
 * look up the managers and the icon again instead of keeping bare pointers.
 */
#include "game/rewards/EffectManager.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/rewards/FlightIcon.h"
#include "game/shell/SoundManager.h"
#include "game/ui/TweenEffects.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"

namespace {

hb::RectTransform* RectOf(hb::SceneObject* o) { return o ? o->GetComponent<hb::RectTransform>() : nullptr; }

void HideImageOnSecondChild(hb::SceneObject* icon) {
  hb::SceneObject* c = icon ? icon->child(1) : nullptr;
  if (hb::Image* img = c ? c->GetComponent<hb::Image>() : nullptr) img->SetEnabled(false);
}

// Silent unless GameManager has its draggable set; the crediting does not depend on the sound.
void LandSound(int slot, hb::Vec3 at) {
  GameManager* gm = GameManager::instance.get();
  SoundManager* sm = SoundManager::instance.get();
  if (!gm || !gm->draggable || !sm) return;
  sm->CreateSound(sm->Slot(slot), at, EffectManager::kLandVolume);
}

void MarkLanded(hb::SceneObject* icon) {
  if (FlightIcon* f = icon ? icon->GetComponent<FlightIcon>() : nullptr) f->Land();
}

}  // namespace

void EffectManager::OnCreate() {
  instance = this;
  // The hooks capture nothing and look up instance when called, so they follow whichever manager
  // is current.
  GameManager::moneyEffect = [](float amount, hb::Transform* start) {
    if (EffectManager* em = instance.get()) em->GetMoneyEffect(amount, start);
  };
  GameManager::expEffect = [](float amount, hb::Transform* start) {
    if (EffectManager* em = instance.get()) em->GetExpEffect(amount, start);
  };
}

void EffectManager::OnDestroy() {
  // A manager that is no longer the current instance must leave the hooks alone, or it would cut
  // off its successor.
  if (instance.get() != this) return;
  instance = nullptr;
  GameManager::moneyEffect = nullptr;
  GameManager::expEffect = nullptr;
}

int32_t EffectManager::FlightsInAir() {
  int32_t n = 0;
  for (const FlightIcon* f : hb::FindAll<FlightIcon>())
    if (f->inAir()) ++n;
  return n;
}

hb::SceneObject* EffectManager::Launch(const hb::Template& icon, const char* canvasTag) {
  hb::SceneObject* canvas = hb::FindWithTag(canvasTag);
  if (!icon) {
    hb::Log::Warning("Reward flight: no icon template");
    return nullptr;
  }
  if (!canvas) {
    hb::Log::Warning(std::string("Reward flight: no canvas tagged \"") + canvasTag + "\"");
    return nullptr;
  }
  hb::SceneObject* copy = hb::Instantiate(icon, canvas);
  if (hb::RectTransform* rt = RectOf(copy)) rt->anchoredPosition = {0, 0};
  return copy;
}

void EffectManager::GetExpEffect(float exp, hb::Transform* startPos) {
  // The target is checked before Launch, so a missing star leaves no stray icon on the canvas.
  hb::RectTransform* target = RectOf(starEXPBar.get());
  if (!target) {
    hb::Log::Warning("Reward flight: the experience star is missing");
    return;
  }
  hb::SceneObject* copy = Launch(star, "MainUI");
  if (!copy) return;
  hb::Ref<EffectManager> self(this);
  hb::Ref<hb::SceneObject> icon(copy);
  MoveFromWorkSpaceToUI(startPos, target, copy, [self, icon, exp] {
    EffectManager* em = self.get();
    if (!em) return;
    LandSound(kExpSlot, em->transform().position());
    em->StartRoutine(em->EXPanim(exp));
    HideImageOnSecondChild(icon.get());
    if (TweenEffects* te = TweenEffects::instance.get()) te->ScaleBig(em->starEXPBar.get(), 1.2f, 0.1f);
    MarkLanded(icon.get());
  });
}

void EffectManager::GetMoneyEffect(float money, hb::Transform* startPos) {
  hb::RectTransform* target = RectOf(MoneyBar.get());
  if (!target) {
    hb::Log::Warning("Reward flight: the money counter is missing");
    return;
  }
  // The parameter hides the member of the same name: this->money is the icon template, plain money
  // the amount.
  hb::SceneObject* copy = Launch(this->money, "MainUI2");
  if (!copy) return;
  hb::Ref<EffectManager> self(this);
  hb::Ref<hb::SceneObject> icon(copy);
  MoveFromWorkSpaceToUI(startPos, target, copy, [self, icon, money] {
    if (EffectManager* em = self.get()) LandSound(kMoneySlot, em->transform().position());
    // The credit needs GameManager alone, so it is paid even if this EffectManager is gone.
    // moneyLanded grows in the same branch, which keeps it equal to what was really credited.
    if (GameManager* gm = GameManager::instance.get()) {
      gm->money += money;
      moneyLanded += double(money);
    }
    HideImageOnSecondChild(icon.get());
    MarkLanded(icon.get());
  });
}

void EffectManager::MoveFromWorkSpaceToUI(hb::Transform* startPos, hb::RectTransform* targetUI, hb::SceneObject* obj,
                                          std::function<void()> complete) {
  if (!obj || !targetUI) return;
  hb::UiSystem& ui = hb::UiSystem::Get();
  hb::Vec3 start;
  if (startPos) {
    const hb::Vec3 p = ui.WorldToScreenPoint(startPos->position());
    start = {p.x, p.y, 0};
  } else {
    // No start object (the player is not in the scene): fly from the middle.
    const hb::Vec2 s = ui.screenSize();
    start = {s.x * 0.5f, s.y * 0.5f, 0};
  }
  obj->transform.SetPosition(start);
  // Read once at launch: a counter that moves during the flight does not redirect the icon.
  const hb::Vec3 target = targetUI->object()->transform.position();
  const float duration = hb::Random::Range(1.0f, 1.5f);
  ParabolicMovement(obj, start, target, duration, 0, std::move(complete));
}

void EffectManager::ParabolicMovement(hb::SceneObject* go, hb::Vec3 start, hb::Vec3 target, float duration,
                                      float /*height*/, std::function<void()> OnComplete) {
  if (!go) return;
  const hb::Vec2 u = hb::Random::InsideUnitCircle();
  // The bend lies around the start, not halfway to the target: with u = (0.6, -0.4) a start at
  // (400, 300) bends through (550, 200).
  const hb::Vec3 middle{start.x + 250 * u.x, start.y + 250 * u.y, 0};
  go->transform.SetPosition(start);
  hb::TweenPtr t = hb::Tweens::Path(go, {middle, target}, duration, 10)->SetEase(hb::Ease::InQuad);
  if (OnComplete) t->OnComplete(std::move(OnComplete));
  // An icon template may already carry a FlightIcon; otherwise one is added. MarkLanded and
  // FlightsInAir find the flight through this component.
  FlightIcon* f = go->GetComponent<FlightIcon>();
  if (!f) f = go->AddComponent<FlightIcon>();
  f->flight = t;
}

// An exp of 10 gives a share of 0.5 for 20 frames. The min caps the last step at what remains, so
// rounding cannot credit more than exp; an exp of zero still takes one frame and adds nothing.
hb::Routine EffectManager::EXPanim(float exp) {
  const float share = exp / 20;
  float remaining = exp;
  do {
    co_await hb::NextFrame();
    if (GameManager* gm = GameManager::instance.get()) gm->currentExp += std::min(remaining, share);
    remaining -= share;
  } while (remaining > 0);
}

void EffectManager::NoInternet() {
  hb::SceneObject* parent = effectUI.get();
  if (!parent || !noInternetText) return;
  hb::SceneObject* copy = hb::Instantiate(noInternetText, parent);
  if (hb::RectTransform* rt = RectOf(copy)) rt->anchoredPosition = {0, 0};
}
