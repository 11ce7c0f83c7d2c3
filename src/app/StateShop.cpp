// Shop members of the headless state summary: each checkout's line and money
// pile, the customers in the world, sales and thefts so far.
#include <algorithm>

#include "app/StateSections.h"
#include "game/checkout/Cashier.h"
#include "game/checkout/MoneyPiile.h"
#include "game/npc/AIController.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/core/Engine.h"

void WriteShopState(nlohmann::json& out) {
  hb::Engine* e = hb::Engine::TryGet();
  if (!e) return;
  nlohmann::json checkouts = nlohmann::json::array();
  int32_t served = 0;
  for (Cashier* c : e->FindAll<Cashier>(true)) {
    checkouts.push_back({{"inLine", c->inLine},
                         {"places", c->places()},
                         {"moneyPile", c->moneyPile ? c->moneyPile->currentQuantity : 0.0f},
                         // A checkout in an area not open yet keeps the tag it was built with.
                         {"open", c->object()->activeInHierarchy() && c->object()->CompareTag("Cashier")},
                         {"served", c->served}});
    served += c->served;
  }
  out["checkouts"] = checkouts;
  int32_t customers = 0;
  float oldest = 0;
  for (AIController* ai : e->FindAll<AIController>()) {
    if (!ai->customer) continue;
    ++customers;
    oldest = std::max(oldest, ai->age);
  }
  out["customers"] = customers;
  out["oldestCustomerSeconds"] = oldest;
  out["served"] = served;
  CustomerSpawner* spawner = CustomerSpawner::instance.get();
  out["thefts"] = spawner ? spawner->thefts : 0;
  out["customersSpawned"] = spawner ? spawner->spawned : 0;
}
