#pragma once
// A save record as a previous run leaves it after opening the first areas of
// the unlock order, so a run can start in the middle of the game; and the
// money a run has put into pads, so earnings can be told from spending.
#include <vector>

#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "platform/store/SettingsStore.h"
#include "world/UnlockOrder.h"

namespace world_test {

// Entries 0 … opened − 1 open, entry `opened` on offer at its full price.
inline void StoreOpenedWorld(int opened, float money, std::vector<int32_t> shelfStock, std::vector<int32_t> pileStock) {
  GameData r;
  r.money = money;
  r.currentUnlocked = opened;
  for (int i = 0; i < opened; ++i) r.shopUnlocked.push_back(i);
  const auto& order = world::MoneyUnlockOrder();
  r.unlockMoney = opened < int(order.size()) ? order[size_t(opened)].price : 0;
  r.level = 1;
  r.firstRolled = true;
  // The free spin is not due during these runs: its prize is no shop money.
  r.freeSpinTime = 1e6f;
  r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
  r.productNumbers = std::move(shelfStock);
  r.stackNumbers = std::move(pileStock);
  r.status = {-1};
  hb::SettingsStore::Get().SetString("GameData", r.ToJson());
}

// Money in pads: the full price of every open money pad and what has been
// paid into the rest.
inline float PaidIntoPads(const GameManager& gm) {
  float paid = 0;
  for (auto& entry : gm.unlockOrder) {
    hb::SceneObject* e = entry.get();
    if (!e || !e->activeSelf()) continue;
    const Unlock* u = e->child(1) ? e->child(1)->GetComponent<Unlock>() : nullptr;
    if (!u) continue;
    if (e->child(0)->activeSelf())
      paid += u->price;
    else if (u->load)
      paid += u->price - u->remain;
  }
  return paid;
}

}  // namespace world_test
