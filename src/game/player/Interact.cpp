/*
 * Tweens the border between a rest and a pulse scale, from the trigger callbacks and from a
 * per-frame check of the balance.
 */
#include "game/player/Interact.h"

#include "game/core/GameManager.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/tween/Tween.h"

namespace {
float Money() {
  // Without a game manager the balance reads as 0, the same as an empty purse.
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->money : 0.0f;
}
constexpr hb::Vec3 kRest{1, 1, 0};
constexpr hb::Vec3 kPulse{1.2f, 1.2f, 0};
}  // namespace

void Interact::Update() {
  const float money = Money();
  if (money > 0) {
    imPoor = false;
    return;
  }
  hb::SceneObject* b = border.get();
  // imPoor lets the reset run once per empty spell; a balance above 0 rearms it.
  if (!b || noMoney || imPoor) return;
  hb::Tweens::Kill(b, true);
  hb::Tweens::Scale(b, kRest, 0.1f);
  imPoor = true;
}

void Interact::OnTriggerEnter(hb::TriggerVolume& other) {
  hb::SceneObject* b = border.get();
  if (!b || !other.object()->CompareTag("Player") || noMoney || hb::Tweens::IsTweening(b)) return;
  auto t = hb::Tweens::Scale(b, kPulse, 0.15f);
  // With an empty purse the border grows once and does not loop.
  if (t && Money() > 0) t->SetLoops(-1, hb::LoopType::Restart);
}

void Interact::OnTriggerStay(hb::TriggerVolume& other) {
  hb::SceneObject* b = border.get();
  if (!b || !other.object()->CompareTag("Player") || !noMoney || hb::Tweens::IsTweening(b)) return;
  hb::Tweens::Scale(b, kPulse, 0.15f);
}

void Interact::OnTriggerExit(hb::TriggerVolume& other) {
  hb::SceneObject* b = border.get();
  if (!b || !other.object()->CompareTag("Player")) return;
  // The entry pulse may loop without end, so it is killed before the border shrinks back.
  hb::Tweens::Kill(b, true);
  hb::Tweens::Scale(b, kRest, 0.15f);
}
