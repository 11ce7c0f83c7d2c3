/*
 * Runs one endless loop that refreshes the shop list and recounts the live customers on each pass,
 * then adds at most one customer, so an attempt turned down is simply made again 2.5 s later.
 */
#include "game/npc/CustomerSpawner.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "platform/core/Engine.h"

void CustomerSpawner::OnCreate() { instance = this; }

void CustomerSpawner::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void CustomerSpawner::Start() { StartRoutine(SpawnLoop()); }

hb::Routine CustomerSpawner::SpawnLoop() {
  co_await hb::Wait(1.0f);
  co_await hb::Wait(2.5f);
  for (;;) {
    SpawnCustomer();
    co_await hb::Wait(2.5f);
  }
}

void CustomerSpawner::SpawnCustomer() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->UpdateCurrentShops();
  if (gm->shops.empty()) return;
  // Worked out afresh from the list just refreshed: 4 shops allow 7 customers, and from 12 shops
  // on the cap stays at 15.
  spawnNumber = std::min(int32_t(gm->shops.size()) + 3, 15);
  if (int32_t(hb::FindAllWithTag("Customer").size()) >= spawnNumber) return;
  if (customerTemplates.empty() || spawnLocations.empty()) {
    hb::Log::Warning("CustomerSpawner has no customer template or spawn location");
    return;
  }
  int r = hb::Random::Range(0, 2);
  if (r >= int(customerTemplates.size())) r = 0;
  hb::SceneObject* at = spawnLocations[hb::Random::Range(0, int(spawnLocations.size()))].get();
  if (!at || !customerTemplates[r]) return;
  hb::Instantiate(customerTemplates[r], at->transform.position(), hb::Quat::Identity());
  ++spawned;
}
