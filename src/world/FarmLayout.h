#pragma once
// The farm in one table: every producing place of the gameplay scene, where
// it stands, what it makes from what, and its times. The farm section builds
// the scene from it; the unlock order looks places up by `root` (each place is
// one root object holding all its plots or animals, its factory and its pile).
//
// The farm lies on the screen's right of the shop (−x), in a grid of lots
// 12 wide and 10.5 deep; columns nearest the shop first. Fields of four plots,
// pens with their animals, factories with a drop table; each pile stands on
// the lot's shop side. A place whose product an earlier place already makes
// (the second corn field, the expansions) feeds that place's pile.
#include <array>
#include <cstdint>
#include <string_view>

#include "world/Environment.h"
#include "world/GoodsCatalog.h"

namespace world {

enum class FarmKind : uint8_t { Field, Pen, Factory };

struct FarmPlace {
  const char* root;  // the place's root object (the unlock order's handle)
  int32_t entry;     // the unlock-order entry that opens it (-1: a later expansion)
  FarmKind kind;
  int32_t product;                         // goods id made here
  int32_t material;                        // goods id fed in; 0: none
  hb::Vec3 lot;                            // centre of the place's lot on the ground
  int32_t units;                           // plots of a field, animals of a pen, 1 for a factory
  int32_t modelsPerUnit;                   // goods per harvest of one unit (crops of a plot, eggs of a hen, …)
  float plantTime, growTime, harvestTime;  // factory: feed interval, seconds per unit, —
  int32_t feedMax;                         // most units of the material handed over per feeding
  const char* animal;                      // "Hen", "Cow" for pens
};

constexpr float kLotWidth = 12.0f, kLotDepth = 10.5f;
constexpr float kFarmColumn0 = -15.0f;  // x of the column nearest the shop
constexpr float kFarmRow0 = 4.0f;       // z of the row nearest the road
constexpr hb::Vec3 Lot(int column, int row) {
  return {kFarmColumn0 - kLotWidth * float(column), kGroundY, kFarmRow0 - kLotDepth * float(row)};
}

constexpr int32_t kPileLimit = 16;
constexpr int32_t kFactoryTraySlots = 6;

// clang-format off
inline constexpr std::array<FarmPlace, 12> kFarmPlaces{{
  // root               entry kind               product      material  lot        units models plant grow harvest feedMax animal
  {"CornField",          0, FarmKind::Field,   kCorn,       0,       Lot(0, 0), 4, 4, 1.5f, 10,  1.5f, 1, nullptr},
  {"TomatoField",        3, FarmKind::Field,   kTomato,     0,       Lot(1, 0), 4, 4, 1.5f, 12,  1.5f, 1, nullptr},
  {"ChickenPen",         5, FarmKind::Pen,     kEgg,        kCorn,   Lot(0, 1), 3, 2, 2.0f, 14,  1.5f, 2, "Hen"},
  {"CornField2",         6, FarmKind::Field,   kCorn,       0,       Lot(1, 1), 4, 4, 1.5f, 10,  1.5f, 1, nullptr},
  {"WheatField",         9, FarmKind::Field,   kWheat,      0,       Lot(1, 2), 4, 4, 1.5f, 10,  1.5f, 1, nullptr},
  {"Bakery",             8, FarmKind::Factory, kBread,      kWheat,  Lot(0, 2), 1, 1, 0.5f, 4,   0,    3, nullptr},
  {"CowPen",            12, FarmKind::Pen,     kMilk,       kWheat,  Lot(1, 3), 2, 2, 2.0f, 14,  1.5f, 2, "Cow"},
  {"Dairy",             15, FarmKind::Factory, kCheese,     kMilk,   Lot(0, 3), 1, 1, 0.5f, 4,   0,    3, nullptr},
  {"StrawberryField",   17, FarmKind::Field,   kStrawberry, 0,       Lot(2, 1), 4, 4, 1.5f, 16,  1.5f, 1, nullptr},
  {"JamKitchen",        19, FarmKind::Factory, kJam,        kStrawberry, Lot(2, 2), 1, 1, 0.5f, 4, 0, 3, nullptr},
  {"TomatoField2",      -1, FarmKind::Field,   kTomato,     0,       Lot(2, 0), 4, 4, 1.5f, 12,  1.5f, 1, nullptr},
  {"WheatField2",       -1, FarmKind::Field,   kWheat,      0,       Lot(2, 3), 4, 4, 1.5f, 10,  1.5f, 1, nullptr},
}};
// clang-format on

// The row of a place by its root name, or none.
constexpr const FarmPlace* FarmPlaceByName(std::string_view root) {
  for (const FarmPlace& p : kFarmPlaces)
    if (std::string_view(p.root) == root) return &p;
  return nullptr;
}

// The place that owns the pile of a product: the first row that makes it.
constexpr const FarmPlace* PileOwner(int32_t product) {
  for (const FarmPlace& p : kFarmPlaces)
    if (p.product == product) return &p;
  return nullptr;
}

// Where a place's pile stands: on its lot's shop side (+x).
constexpr hb::Vec3 PilePosition(const FarmPlace& p) { return p.lot + hb::Vec3{3.7f, 0, 0}; }

// The whole farm's ground, for the environment's keep-out zones.
constexpr hb::Vec3 kFarmDistrictCenter{kFarmColumn0 - kLotWidth, kGroundY, kFarmRow0 - kLotDepth * 1.5f};
constexpr hb::Vec3 kFarmDistrictSize{kLotWidth * 3, 0, kLotDepth * 4};

}  // namespace world
