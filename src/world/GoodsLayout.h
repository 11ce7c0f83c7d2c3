#pragma once
// Where the goods stand: the piles beside the farm field, on the shop side;
// the shelves against the shop's back wall.
#include "world/Environment.h"

namespace world {

constexpr hb::Vec3 kCornPilePos{-12.5f, kGroundY, -6.0f};
constexpr hb::Vec3 kTomatoPilePos{-12.5f, kGroundY, -1.5f};
constexpr hb::Vec3 kCornShelfPos{4.0f, kGroundY, -10.4f};
constexpr hb::Vec3 kTomatoShelfPos{0.0f, kGroundY, -10.4f};

constexpr int kPlayerStackSlots = 40;
constexpr float kPlayerSpeed = 6.0f;

}  // namespace world
