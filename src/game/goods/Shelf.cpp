#include "game/goods/Shelf.h"

#include <algorithm>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Product.h"
#include "game/goods/SaveLists.h"
#include "game/npc/AIController.h"
#include "game/player/PlayerControl.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

namespace {
constexpr float kRestoreWindow = 3.0f;
constexpr float kStepSeconds = 0.05f;

hb::SceneObject* DisplayOf(const hb::Ref<hb::SceneObject>& slot) { return slot ? slot->child(0) : nullptr; }

// The stack of a carrier that walked in: a shipper's through its AIController,
// the player's (on foot or in the car) through its PlayerControl.
Cart* CarrierCart(hb::SceneObject* carrier) {
  if (!carrier) return nullptr;
  if (carrier->CompareTag("Shipper")) {
    AIController* ai = carrier->GetComponent<AIController>();
    return ai ? ai->cart.get() : nullptr;
  }
  PlayerControl* pc = carrier->GetComponent<PlayerControl>();
  return pc ? pc->cart.get() : nullptr;
}
}  // namespace

void Shelf::Start() {
  RegisterGoodsSaveSources();
  if (!productToShow || !productToShow->itemTemplate) {
    hb::Log::Warning("Shelf " + object()->name + ": no product to show");
    return;
  }
  for (auto& slotRef : pos) {
    hb::SceneObject* slot = slotRef.get();
    if (!slot) continue;
    // The copy keeps the template's rotation relative to the slot.
    hb::SceneObject* copy = hb::Instantiate(productToShow->itemTemplate, slot);
    copy->transform.SetPosition(slot->transform.position());
    copy->SetActive(false);
  }
  settledAt_ = -1;  // the new items are all off
}

void Shelf::Update() {
  DataManager* dm = DataManager::instance.get();
  const bool hasRecord = dm && dm->gameData;
  if (hasRecord && !load) {
    load = true;
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->playTime < kRestoreWindow && productToShow)
      currentQuantity =
          RestoredStock(dm->gameData->productNumbers, productToShow->id, kMaxRestoredStock, "shelf " + object()->name);
  }
  if (!hasRecord) load = true;  // keeps the scene count for good
  if (load) UpdateStockLooks();
}

// One display routine of each kind at a time. Starting a pair every frame
// (their waits run on scaled time) would pile them up without bound while the
// game is paused. DelayActive reads the count at every step, so a running one
// follows any change; once none runs, a new one starts whenever a slot below
// the count is dark (a surplus switch-off may have overtaken it). DelayDeative
// reads the count once, so a change restarts it from the new count, and a lit
// surplus slot with none running starts one.
void Shelf::UpdateStockLooks() {
  if (!activeRunning && !deativeRunning && currentQuantity == settledAt_ && pos.size() == settledSlots_) return;
  settledAt_ = -1;
  bool started = false;
  const int32_t slots = int32_t(pos.size());
  const int32_t shown = std::clamp<int32_t>(currentQuantity, 0, slots);
  if (!activeRunning) {
    for (int32_t i = 0; i < shown; ++i) {
      hb::SceneObject* d = DisplayOf(pos[size_t(i)]);
      if (d && !d->activeSelf()) {
        activeHandle_ = StartRoutine(DelayActive());
        started = true;
        break;
      }
    }
  }
  if (deativeRunning && deativeCount_ != currentQuantity) {
    StopRoutine(deativeHandle_);
    deativeRunning = false;
  }
  if (!deativeRunning && currentQuantity < slots) {
    for (int32_t i = shown; i < slots; ++i) {
      hb::SceneObject* d = DisplayOf(pos[size_t(i)]);
      if (d && d->activeSelf()) {
        deativeCount_ = currentQuantity;
        deativeHandle_ = StartRoutine(DelayDeative());
        started = true;
        break;
      }
    }
  }
  if (!started && !activeRunning && !deativeRunning && currentQuantity >= 0) {
    settledAt_ = currentQuantity;
    settledSlots_ = pos.size();
  }
}

hb::Routine Shelf::DelayActive() {
  activeRunning = true;
  // Slots already lit are passed over without a step, so an item added to a
  // stocked shelf shows at once rather than after a walk up from slot 0.
  for (int32_t i = 0; i < std::min<int32_t>(int32_t(pos.size()), currentQuantity); ++i) {
    hb::SceneObject* d = DisplayOf(pos[i]);
    if (!d || d->activeSelf()) continue;
    d->SetActive(true);
    co_await hb::Wait(kStepSeconds);
  }
  activeRunning = false;
}

hb::Routine Shelf::DelayDeative() {
  deativeRunning = true;
  for (int32_t i = std::max<int32_t>(currentQuantity, 0); i < int32_t(pos.size()); ++i) {
    if (hb::SceneObject* d = DisplayOf(pos[i]))
      if (d->activeSelf()) d->SetActive(false);
    co_await hb::Wait(kStepSeconds);
  }
  deativeRunning = false;
}

bool Shelf::CheckCart(Cart* cart) const {
  if (!cart) return false;
  return std::any_of(cart->cart.begin(), cart->cart.end(), [this](const hb::Ref<hb::SceneObject>& item) {
    return item && Farm::ProductIdOf(item.get()) == productNeeded;
  });
}

void Shelf::OnTriggerEnter(hb::TriggerVolume& other) {
  hb::SceneObject* carrier = other.object();
  if (!carrier->CompareTag("Shipper") && !carrier->CompareTag("Player")) return;
  Cart* cart = CarrierCart(carrier);
  if (!CheckCart(cart)) return;
  cart->Remove(object()->name, productNeeded, matPlace.get(), 10000, true, this);
}

void Shelf::OnDisable() {
  // Routines end with the object; forget them so a re-enabled shelf restarts its display.
  StopRoutine(activeHandle_);
  StopRoutine(deativeHandle_);
  activeRunning = deativeRunning = false;
  deativeCount_ = -1;
  settledAt_ = -1;
}
