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
nlohmann::json Row(const Stack& s) {
  return {{"product", s.productToShow ? s.productToShow->id : 0}, {"count", s.currentQuantity},
          {"pickedUp", s.pickedUp}, {"harvested", s.harvested}};
}
nlohmann::json Row(const Shelf& s) {
  return {{"product", s.productToShow ? s.productToShow->id : 0},
          {"count", s.currentQuantity},
          {"stocked", s.stocked},
          {"taken", s.taken}};
}
// Every active place of a kind, in ascending product id.
template <class T>
nlohmann::json Places() {
  std::vector<T*> places = hb::FindAll<T>();
  auto id = [](T* p) { return p->productToShow ? p->productToShow->id : 0; };
  std::stable_sort(places.begin(), places.end(), [&](T* a, T* b) { return id(a) < id(b); });
  nlohmann::json list = nlohmann::json::array();
  for (T* p : places) list.push_back(Row(*p));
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
