// Event members of the headless state summary: the delivery car (driven now,
// fuel left, goods in it, trips ended, money from goods sold off it), the
// zombie (asleep, money drained, sleeps) and whether consent was given.
#include "app/StateSections.h"
#include "game/core/GameManager.h"
#include "game/events/ZombieManager.h"
#include "game/goods/Cart.h"
#include "game/player/PlayerControl.h"
#include "game/player/TapKetHang.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

void WriteEventsState(nlohmann::json& out) {
  hb::Engine* e = hb::Engine::TryGet();
  if (!e) return;
  PlayerControl* car = nullptr;
  for (PlayerControl* pc : e->FindAll<PlayerControl>(true))
    if (pc->car) car = pc;
  GameManager* gm = GameManager::instance.get();
  TapKetHang* sale = e->FindFirst<TapKetHang>(true);
  Cart* carCart = car ? car->cart.get() : nullptr;
  out["car"] = {{"driving", car && car->isActiveAndEnabled()},
                {"fuel", gm && gm->truckTime > 0 ? gm->truckTime : 0.0f},
                {"carried", carCart ? int32_t(carCart->cart.size()) : 0},
                {"trips", sale ? sale->trips : 0},
                {"soldOff", sale ? sale->soldOff : 0.0f}};
  ZombieManager* z = ZombieManager::instance.get();
  out["zombie"] = {{"asleep", z && z->isPaused}, {"drained", z ? z->drained : 0.0f}, {"sleeps", z ? z->sleeps : 0}};
  out["consent"] = hb::SettingsStore::Get().HasKey("privacyAccepted");
}
