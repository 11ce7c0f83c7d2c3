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
// income and experience per the world plan
constexpr std::array<Row, kGoodsCount> kRows{{
    {kCorn, "Corn", 5, 4},
    {kTomato, "Tomato", 7, 5},
    {kEgg, "Egg", 10, 6},
    {kWheat, "Wheat", 6, 4},
    {kBread, "Bread", 22, 9},
    {kMilk, "Milk", 14, 7},
    {kCheese, "Cheese", 30, 11},
    {kStrawberry, "Strawberry", 12, 7},
    {kJam, "Jam", 40, 14},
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
        root.AddComponent<hb::MeshRenderer>(GoodsItemMesh(self->id));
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
