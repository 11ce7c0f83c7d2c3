#include "game/goods/SaveLists.h"

#include "game/core/DataManager.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"

void RegisterGoodsSaveSources() {
  auto& src = DataManager::sources;
  if (!src.shelves) {
    src.shelves = [](std::vector<SaveEntry>& out) {
      for (Shelf* s : hb::FindAll<Shelf>())
        if (s->productToShow) out.push_back({s->productToShow->id, s->currentQuantity});
    };
  }
  if (!src.stacks) {
    src.stacks = [](std::vector<SaveEntry>& out) {
      for (Stack* s : hb::FindAll<Stack>())
        if (s->productToShow) out.push_back({s->productToShow->id, s->currentQuantity});
    };
  }
}
