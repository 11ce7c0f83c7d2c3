#pragma once
// The nine products of the world (ids 1..9 without gaps: they key the save
// lists) and their item templates.
#include <cstdint>
#include <vector>

#include "game/goods/Goods.h"
#include "platform/render/MeshRenderer.h"

namespace world {

constexpr int32_t kGoodsCount = 9;
enum GoodsId : int32_t { kCorn = 1, kTomato, kEgg, kWheat, kBread, kMilk, kCheese, kStrawberry, kJam };

// The product with this id, or none (with a warning) for an unknown id.
const Goods* GoodsById(int32_t id);
// Every product in id order. The storage lives for the whole run.
const std::vector<const Goods*>& AllGoods();

// The low-poly model of a product's item: about 0.45 wide, resting on y = 0
// and under 0.25 tall, so items stack at 0.25 per slot.
// `coarse`: the same model with fewer facets, for where it looks small.
hb::MeshPtr GoodsItemMesh(int32_t id, bool coarse = false);
// Below this height on screen (pixels of the item's bounds) an item is drawn
// with its coarse model.
constexpr float kGoodsCoarseBelowPixels = 32;
// Gives an object the item's renderer: the model, and its coarse form for
// where it looks small.
hb::MeshRenderer& AddGoodsItemRenderer(hb::SceneObject& object, int32_t id);
// Height between stacked slots of carried items.
constexpr float kItemStackStep = 0.25f;

}  // namespace world
