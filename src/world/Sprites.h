#pragma once
// The icons of the game, painted procedurally into the UI system's sprite
// atlas at start-up: coins, money, the experience star, an icon per product,
// the checkout, arrows, the tap hand, a lock, moods and the title barn.
#include <cstdint>
#include <string>

#include "platform/ui/SpriteAtlas.h"

namespace world {

// Paints the icons into the current engine's atlas unless they are there.
void EnsureSprites();
void PaintSprites(hb::SpriteAtlas& atlas);
// "product_<id>" for goods ids 1..9.
std::string ProductSprite(int32_t goodsId);

}  // namespace world
