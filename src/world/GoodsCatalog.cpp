#include "world/GoodsCatalog.h"

#include <array>
#include <string>

#include "game/goods/Product.h"
#include "platform/core/Engine.h"

namespace world {
namespace {

struct Row {
  int32_t id;
  const char* name;
  float income;
  float exp;
};
// Income and experience. The plan's incomes, played through, left the shop
// a small part of what a player earns late on; with the hired hands working,
// twice the plan's incomes opened the whole order in forty minutes. Half as
// much again as the plan (the last three goods twice it, so each new product
// lifts the takings) keeps the shop the engine. Experience is three times the
// plan's, the later goods' about nine times: levels, with their rewards, come
// between the pads, so no stretch goes long without something new.
constexpr std::array<Row, kGoodsCount> kRows{{
    {kCorn, "Corn", 7.5f, 12},
    {kTomato, "Tomato", 10.5f, 15},
    {kEgg, "Egg", 15, 18},
    {kWheat, "Wheat", 9, 12},
    {kBread, "Bread", 33, 80},
    {kMilk, "Milk", 21, 64},
    {kCheese, "Cheese", 60, 100},
    {kStrawberry, "Strawberry", 24, 64},
    {kJam, "Jam", 80, 126},
}};

std::array<Goods, kGoodsCount>& Storage() {
  static std::array<Goods, kGoodsCount> goods = [] {
    std::array<Goods, kGoodsCount> g;
    for (size_t i = 0; i < kRows.size(); ++i) {
      const Row& r = kRows[i];
      g[i].id = r.id;
      g[i].income = r.income;
      g[i].productName = r.name;
      g[i].exp = r.exp;
    }
    return g;
  }();
  static bool templatesMade = false;
  if (!templatesMade) {
    templatesMade = true;
    for (Goods& g : goods) {
      const Goods* self = &g;
      g.itemTemplate = hb::Template(g.productName, [self](hb::SceneObject& root) {
        root.AddComponent<Farm::Product>(self);
        AddGoodsItemRenderer(root, self->id);
      });
    }
  }
  return goods;
}

}  // namespace

const Goods* GoodsById(int32_t id) {
  if (id < 1 || id > kGoodsCount) {
    hb::Log::Warning("unknown product id " + std::to_string(id));
    return nullptr;
  }
  return &Storage()[size_t(id - 1)];
}

const std::vector<const Goods*>& AllGoods() {
  static const std::vector<const Goods*> all = [] {
    std::vector<const Goods*> v;
    for (Goods& g : Storage()) v.push_back(&g);
    return v;
  }();
  return all;
}

}  // namespace world
