#pragma once
// Where the goods stand: the shelves against the shop's back wall (the piles
// stand at the farm, see FarmLayout.h).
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

constexpr int kPlayerStackSlots = 40;
constexpr float kPlayerSpeed = 6.0f;

}  // namespace world
