#include "game/checkout/MoneyPiile.h"

#include <cmath>

#include "game/core/GameManager.h"
#include "platform/core/Engine.h"

float MoneyPiile::PackSize() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return 10.0f;
  if (gm->moneyPerPack <= 0) {
    static bool warned = false;
    if (!warned) hb::Log::Warning("moneyPerPack must be positive; money moves one unit per pack");
    warned = true;
    return 1.0f;
  }
  return float(gm->moneyPerPack);
}

int32_t MoneyPiile::PacksNeeded() const {
  if (currentQuantity <= 0) return 0;
  return int32_t(std::ceil(currentQuantity / PackSize()));
}

hb::SceneObject* MoneyPiile::Display(int32_t i) const {
  if (i < 0 || i >= slotCount()) return nullptr;
  hb::SceneObject* slot = pos[i].get();
  return slot ? slot->child(0) : nullptr;
}

hb::Vec3 MoneyPiile::SlotPosition(int32_t i) const {
  if (i < 0 || i >= slotCount() || !pos[i]) return transform().position();
  return pos[i]->transform.position();
}

int32_t MoneyPiile::ShownCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < slotCount(); ++i)
    if (hb::SceneObject* d = Display(i); d && d->activeSelf()) ++n;
  return n;
}

void MoneyPiile::OnCreate() {
  if (productToShow) {
    for (auto& slot : pos) {
      if (!slot) continue;
      hb::SceneObject* copy =
          hb::Instantiate(productToShow, slot->transform.position(), slot->transform.rotation(), slot.get());
      copy->SetActive(false);
    }
  }
  nextPos = prevPos = SlotPosition(0);
  nextIndex = 0;
}

void MoneyPiile::Update() {
  UpdateStockLooks();
  if (currentQuantity < 0) currentQuantity = 0;
}

int32_t MoneyPiile::ShownNow() const {
  return currentQuantity / PackSize() > float(slotCount()) ? slotCount() : PacksNeeded();
}

void MoneyPiile::UpdateStockLooks() {
  // An empty pile's pass would end in its first step, within StartRoutine:
  // the same pass without a routine made and dropped each frame.
  if (alive() && object()->activeInHierarchy() && !destroyQueued() && ShownNow() <= 0)
    ReCalculatePos();
  else
    StartRoutine(DelayActive());
  if (PacksNeeded() < slotCount()) DelayDeative();
}

hb::Routine MoneyPiile::DelayActive() {
  // New objects appear one per frame from slot 0 upward; every pass ends by
  // pulling the landing point back to the first empty slot.
  for (int32_t i = 0;; ++i) {
    int32_t shown = ShownNow();
    if (shown <= i) break;
    if (hb::SceneObject* d = Display(i)) d->SetActive(true);
    co_await hb::NextFrame();
  }
  ReCalculatePos();
}

void MoneyPiile::DelayDeative() {
  for (int32_t i = PacksNeeded(); i < slotCount(); ++i)
    if (hb::SceneObject* d = Display(i)) d->SetActive(false);
}

void MoneyPiile::UpdateNextPos(bool add) {
  int32_t slots = slotCount();
  if (nextIndex < slots) nextPos = SlotPosition(nextIndex);
  if (nextIndex > 0) prevPos = SlotPosition(nextIndex - 1);
  if (add)
    ++nextIndex;
  else if (PacksNeeded() <= slots)
    --nextIndex;  // a pile holding more packs than slots keeps its index while it shrinks
  if (nextIndex > slots - 1) nextIndex = slots - 1;
  if (nextIndex < 0) nextIndex = 0;
}

void MoneyPiile::ReCalculatePos() {
  for (int32_t i = 0; i < slotCount(); ++i) {
    hb::SceneObject* d = Display(i);
    if (!d || !d->activeSelf()) {
      nextIndex = i;
      return;
    }
  }
}
