// The unlock order of the world plan: twenty money pads from the corn field
// to the jam shelf, expansions that cost 20–40 % more each, and the ad pads
// that hire help. Prices roughly double every few steps; the first pad is
// cheap so that the first-run money opens it.
#include "world/UnlockOrder.h"

namespace world {
namespace {

using hb::Vec3;

// A shelf corner: the shelf and the customers' zone in front of it; the pad
// stands where customers will.
AreaEntry ShelfEntry(const char* product, float price, float exp, Vec3 fallback) {
  const std::string p = product;
  return {p + "Shelf", {p + "Shelf", p + "ShopArea"}, price, exp, false, {{p + "Shelf", {0, 0, 2.6f}}}, fallback};
}

// A producer (field, pen or factory) with its pile; the pad stands where the
// pile will appear, so the first goods are under the player's feet.
AreaEntry FarmEntry(const char* root, const char* product, float price, float exp, bool plain, Vec3 fallback) {
  const std::string pile = std::string(product) + "Pile";
  return {root, {root, pile}, price, exp, plain, {{pile, {}}, {root, {}}}, fallback};
}

std::vector<AreaEntry> BuildMoneyOrder() {
  std::vector<AreaEntry> v;
  // 0–19: the world plan's goods in its order, except that a place opens
  // only once what takes its goods is open: each shelf comes just before the
  // field, pen or factory that fills it, and the bakery before the wheat it
  // eats. A pile of goods that nothing takes would fill the player's stack at
  // a touch and leave it stuck there, with no way to put them down. The
  // prices belong to the slots and rise steadily; the shelf of a pair takes
  // the cheaper one.
  v.push_back(FarmEntry("CornField", "Corn", 50, 10, true, {-12.5f, 0, -6.0f}));
  v.push_back({"Shop",
               {"CornShelf", "CornShopArea", "Checkout1", "MoneyPile"},
               80,
               15,
               false,
               {{"CornShelf", {0, 0, 2.6f}}},
               {4.0f, 0, -7.8f}});
  v.push_back(ShelfEntry("Tomato", 120, 20, {0.0f, 0, -7.8f}));
  v.push_back(FarmEntry("TomatoField", "Tomato", 160, 25, true, {-12.5f, 0, -1.5f}));
  v.push_back(ShelfEntry("Egg", 280, 30, {-4.0f, 0, -7.8f}));
  v.push_back(FarmEntry("ChickenPen", "Egg", 360, 35, true, {-20.0f, 0, 8.0f}));
  v.push_back({"CornField2", {"CornField2"}, 480, 40, true, {{"CornField2", {0, 0, 0}}}, {-30.0f, 0, -4.0f}});
  v.push_back(ShelfEntry("Bread", 640, 50, {4.0f, 0, -3.6f}));
  v.push_back(FarmEntry("Bakery", "Bread", 950, 60, false, {-10.0f, 0, -16.0f}));
  v.push_back(FarmEntry("WheatField", "Wheat", 1200, 70, true, {-34.0f, 0, -12.0f}));
  v.push_back({"HiredCashier",
               {"HiredCashierPlace"},
               2400,
               80,
               true,
               {{"Checkout1", {2.6f, 0, -1.4f}}},
               {-2.6f, 0, -4.0f},
               0,
               OwnContent::HiredCashierPlace});
  v.push_back(ShelfEntry("Milk", 3000, 90, {0.0f, 0, -3.6f}));
  v.push_back(FarmEntry("CowPen", "Milk", 3200, 100, true, {-30.0f, 0, 8.0f}));
  v.push_back(
      {"Checkout2", {"Checkout2", "MoneyPile2"}, 3500, 110, false, {{"Checkout2", {0, 0, 1.45f}}}, {-1.5f, 0, -1.2f}});
  v.push_back(ShelfEntry("Cheese", 3900, 130, {4.5f, 0, 4.4f}));
  v.push_back(FarmEntry("Dairy", "Cheese", 4800, 150, false, {-18.0f, 0, -18.0f}));
  v.push_back(ShelfEntry("Strawberry", 5400, 170, {8.6f, 0, 4.4f}));
  v.push_back(FarmEntry("StrawberryField", "Strawberry", 5900, 190, true, {-36.0f, 0, 2.0f}));
  v.push_back(ShelfEntry("Jam", 6800, 220, {6.5f, 0, 9.6f}));
  v.push_back(FarmEntry("JamKitchen", "Jam", 8000, 250, false, {-26.0f, 0, -18.0f}));
  // 20 on: expansions, each 20–40 % dearer than the one before.
  v.push_back(
      {"TomatoField2", {"TomatoField2"}, 10400, 270, true, {{"TomatoField2", {0, 0, 0}}}, {-36.0f, 0, -4.0f}, 6});
  v.push_back({"MarketAwning",
               {"MarketAwning"},
               13500,
               290,
               false,
               {},
               {6.5f, 0, 12.2f},
               0,
               OwnContent::MarketAwning,
               {6.5f, 0, 4.5f}});
  v.push_back({"WheatField2", {"WheatField2"}, 17500, 310, true, {{"WheatField2", {0, 0, 0}}}, {-38.0f, 0, -16.0f}, 8});
  v.push_back({"Fountain",
               {"TownFountain"},
               22800,
               330,
               true,
               {},
               {-9.0f, 0, 12.0f},
               0,
               OwnContent::Fountain,
               {-9.5f, 0, 9.0f}});
  v.push_back({"FlowerGarden",
               {"FlowerGarden"},
               29600,
               350,
               true,
               {},
               {20.0f, 0, 8.0f},
               0,
               OwnContent::FlowerGarden,
               {21.0f, 0, 4.0f}});
  v.push_back({"Windmill",
               {"Windmill"},
               38500,
               380,
               false,
               {},
               {-30.0f, 0, -24.0f},
               10,
               OwnContent::Windmill,
               {-34.0f, 0, -26.0f}});
  return v;
}

std::vector<AreaEntry> BuildAdOrder() {
  std::vector<AreaEntry> v;
  // Ad pads carry a nominal price: only whether it reaches 0 matters.
  auto worker = [](const char* name, Vec3 at) {
    return AreaEntry{name, {std::string(name) + "Place"}, 1, 5, true, {}, at + Vec3{0, 0, 2.4f},
                     0,    OwnContent::WorkerPlace,       at};
  };
  v.push_back(worker("FieldWorker", {-15.0f, 0, 6.5f}));
  v.push_back(worker("PenWorker", {-25.0f, 0, 13.0f}));
  v.push_back(worker("FactoryWorker", {-14.0f, 0, -13.0f}));
  v.push_back(worker("Shipper1", {11.0f, 0, -10.0f}));
  v.push_back(worker("Shipper2", {11.0f, 0, -4.0f}));
  // Handled last and never restored: offered again in every run.
  v.push_back(
      {"BonusCrate", {"MoneyCrate"}, 1, 0, true, {}, {2.5f, 0, 8.5f}, 0, OwnContent::MoneyCrate, {2.5f, 0, 8.5f}});
  return v;
}

}  // namespace

const std::vector<AreaEntry>& MoneyUnlockOrder() {
  static const std::vector<AreaEntry> v = BuildMoneyOrder();
  return v;
}

const std::vector<AreaEntry>& AdUnlockOrder() {
  static const std::vector<AreaEntry> v = BuildAdOrder();
  return v;
}

}  // namespace world
