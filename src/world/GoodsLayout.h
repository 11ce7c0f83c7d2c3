#pragma once
// Where the goods stand: the shelves in the shop and at its market stalls
// (the piles stand at the farm, see FarmLayout.h). Each opens with its entry
// of the unlock order.
#include <cstdint>

#include "world/Environment.h"

namespace hb {
class SceneObject;
}

namespace world {

// A pile of product `id` (named "<ProductName>Pile", tag "Stack", 16 display
// slots on a pallet) at world position `at`, holding `stock` at start.
hb::SceneObject* BuildPile(int32_t id, hb::Vec3 at, int32_t stock, hb::SceneObject* parent = nullptr);
constexpr hb::Vec3 kCornShelfPos{4.0f, kGroundY, -10.4f};
constexpr hb::Vec3 kTomatoShelfPos{0.0f, kGroundY, -10.4f};
constexpr hb::Vec3 kEggShelfPos{-4.0f, kGroundY, -10.4f};
// A second row in the middle of the shop, its customers facing the counter
// side; off centre, leaving an aisle to the back row beside checkout 2's lane.
constexpr hb::Vec3 kBreadShelfPos{2.6f, kGroundY, -6.2f};
constexpr hb::Vec3 kMilkShelfPos{-1.4f, kGroundY, -6.2f};
// Market stalls outside, at the shop's front on the screen's left.
constexpr hb::Vec3 kCheeseShelfPos{4.5f, kGroundY, 1.8f};
constexpr hb::Vec3 kStrawberryShelfPos{8.6f, kGroundY, 1.8f};
constexpr hb::Vec3 kJamShelfPos{6.5f, kGroundY, 7.0f};

constexpr int kPlayerStackSlots = 40;
constexpr float kPlayerSpeed = 6.0f;

}  // namespace world
