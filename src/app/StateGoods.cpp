// The goods' part of the state summary: every active pile and shelf (product
// id and count, in ascending product id) and the player's stack and position.
#include <algorithm>

#include "app/StateSections.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/player/PlayerControl.h"
#include "platform/core/Engine.h"

namespace {
template <class T>
nlohmann::json Places() {
  std::vector<std::pair<int32_t, int32_t>> rows;
  for (T* p : hb::FindAll<T>()) rows.emplace_back(p->productToShow ? p->productToShow->id : 0, p->currentQuantity);
  std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first < b.first; });
  nlohmann::json list = nlohmann::json::array();
  for (auto& [id, count] : rows) list.push_back({{"product", id}, {"count", count}});
  return list;
}
}  // namespace

void WriteGoodsState(nlohmann::json& out) {
  out["piles"] = Places<Stack>();
  out["shelves"] = Places<Shelf>();
  nlohmann::json player = {{"carried", 0}};
  hb::SceneObject* p = hb::FindWithTag("Player");
  if (PlayerControl* pc = p ? p->GetComponent<PlayerControl>() : nullptr) {
    if (Cart* c = pc->cart.get()) player["carried"] = int32_t(c->cart.size());
    hb::Vec3 at = p->transform.position();
    player["x"] = at.x;
    player["z"] = at.z;
  }
  out["player"] = player;
}
