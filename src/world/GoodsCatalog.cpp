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
// Income and experience. Played through, the plan's incomes left the shop a
// small part of what a player earns late on (the wheel and the level-up
// rewards, which follow the pad's price, did the rest) and ten minutes and
// more between two pads; twice the plan's incomes keep the shop the engine.
// The later goods give twice the plan's experience, so levels keep coming
// while their dearer pads are saved for.
constexpr std::array<Row, kGoodsCount> kRows{{
    {kCorn, "Corn", 10, 4},
    {kTomato, "Tomato", 14, 5},
    {kEgg, "Egg", 20, 6},
    {kWheat, "Wheat", 12, 4},
    {kBread, "Bread", 44, 18},
    {kMilk, "Milk", 28, 14},
    {kCheese, "Cheese", 60, 22},
    {kStrawberry, "Strawberry", 24, 14},
    {kJam, "Jam", 80, 28},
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
