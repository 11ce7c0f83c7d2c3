/*
 * Drives a pile's display from its count. Start hangs an inactive item in each slot; Update then
 * seeks the matching shelf until one is found, restores the count once and switches the items.
 * Restoring comes before switching, so a restored count shows in the same frame.
 */
#include "game/goods/Stack.h"

#include <algorithm>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/goods/Goods.h"
#include "game/goods/SaveLists.h"
#include "game/goods/Shelf.h"
#include "platform/core/Engine.h"

namespace {
// Per-object state is copied back from the record only in the first seconds.
constexpr float kRestoreWindow = 3.0f;
}  // namespace

void Stack::Start() {
  RegisterGoodsSaveSources();
  if (!productToShow || !productToShow->itemTemplate) {
    hb::Log::Warning("Stack " + object()->name + ": no product to show");
    return;
  }
  for (auto& slotRef : pos) {
    hb::SceneObject* slot = slotRef.get();
    if (!slot) continue;
    hb::SceneObject* copy =
        hb::Instantiate(productToShow->itemTemplate, slot->transform.position(), hb::Quat::Identity(), slot);
    copy->SetActive(false);
  }
  // Forces the next pass over the slots even if count and slot number are unchanged.
  shown_ = false;  // the new items are all off
}

void Stack::FindShelf() {
  shelves.clear();
  for (Shelf* s : hb::FindAll<Shelf>()) shelves.emplace_back(s);
  if (!productToShow) return;
  // The first match wins; without one shelfFound stays false and Update searches again next frame.
  for (auto& s : shelves) {
    if (s && s->productNeeded == productToShow->id) {
      shelf = s;
      shelfFound = true;
      return;
    }
  }
}

void Stack::LoadData() {
  // Set before the checks, so there is a single attempt: if one fails, the count stays as it is.
  load = true;
  GameManager* gm = GameManager::instance.get();
  DataManager* dm = DataManager::instance.get();
  if (!gm || !dm || !dm->gameData || !productToShow) return;
  if (gm->playTime < kRestoreWindow)
    currentQuantity =
        RestoredStock(dm->gameData->stackNumbers, productToShow->id, kMaxRestoredStock, "pile " + object()->name);
}

void Stack::UpdateStockLooks() {
  // With 6 slots, counts 9 and 8 both give 6, so that change switches nothing. A negative count
  // turns every item off.
  const int32_t n = std::min<int32_t>(currentQuantity, int32_t(pos.size()));
  if (shown_ && n == shownFor_ && pos.size() == shownSlots_) return;
  shown_ = true;
  shownFor_ = n;
  shownSlots_ = pos.size();
  for (int32_t i = 0; i < int32_t(pos.size()); ++i) {
    hb::SceneObject* slot = pos[i].get();
    hb::SceneObject* shown = slot ? slot->child(0) : nullptr;
    if (!shown) continue;
    const bool on = i < n;
    if (shown->activeSelf() != on) shown->SetActive(on);
  }
}

void Stack::Update() {
  if (!shelfFound) FindShelf();
  DataManager* dm = DataManager::instance.get();
  if (dm && dm->gameData && !load) LoadData();
  UpdateStockLooks();
  if (destroy && currentQuantity <= 0) hb::Destroy(object());
}
