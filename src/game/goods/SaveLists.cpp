/*
 * Carries stock counts between the save record and the scene, one function bounding a count on its
 * way in, the other installing callbacks that list the live counts.
 */
#include "game/goods/SaveLists.h"

#include <algorithm>

#include "game/core/DataManager.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"

int32_t RestoredStock(const std::vector<int32_t> &list, int32_t id,
                      int32_t limit, const std::string &who) {
  const int32_t v = GameData::ValueFor(list, id);
  // The inner max keeps the bounds from crossing, which std::clamp does not allow: a limit of -5
  // acts as 0.
  const int32_t c = std::clamp<int32_t>(v, 0, std::max<int32_t>(limit, 0));
  if (c != v) {
    hb::Log::Warning("Save record: stock " + std::to_string(v) + " of " + who +
                     " is out of range; using " + std::to_string(c));
    if (DataManager *dm = DataManager::instance.get())
      dm->KeepOriginalRecord("a stock was clamped");
  }
  return c;
}

void RegisterGoodsSaveSources() {
  auto &src = DataManager::sources;
  // Shelves and piles call this from Start, so later calls must find the source set and leave it.
  // The callback captures nothing and searches the scene on each run.
  if (!src.shelves) {
    src.shelves = [](std::vector<SaveEntry> &out) {
      for (Shelf *s : hb::FindAll<Shelf>())
        if (s->productToShow)
          out.push_back({s->productToShow->id, s->currentQuantity});
    };
  }
  if (!src.stacks) {
    src.stacks = [](std::vector<SaveEntry> &out) {
      for (Stack *s : hb::FindAll<Stack>())
        if (s->productToShow)
          out.push_back({s->productToShow->id, s->currentQuantity});
    };
  }
}
