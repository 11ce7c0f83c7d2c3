/*
 * Both contact handlers re-lay a touched money pile through one helper; entering also sets HUD
 * state, and a missing manager skips its step.
 */
#include "game/player/CollectorContacts.h"

#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"

namespace {
void RelayPile(hb::SceneObject* o) {
  if (o->CompareTag("MoneyPile"))
    if (MoneyPiile* p = o->GetComponent<MoneyPiile>()) p->ReCalculatePos();
}
}  // namespace

void CollectorTouches(hb::SceneObject* self, hb::SceneObject* o, float spawnTime) {
  RelayPile(o);
  if (o->CompareTag("Unlock"))
    if (UIManager* ui = UIManager::instance.get()) ui->shouldShowUnlockReward = true;
  GameManager* gm = GameManager::instance.get();
  // The object itself is excluded, and both limits are strict: level 3 passes, a spawnTime of
  // exactly 3 does not.
  if (o->name == "PlayerWithCar" && o != self && spawnTime > 3 && gm && gm->level > 2)
    if (UIManager* ui = UIManager::instance.get())
      if (hb::SceneObject* car = ui->CarUI.get()) car->SetActive(true);
}

void CollectorLeaves(hb::SceneObject* o) { RelayPile(o); }
