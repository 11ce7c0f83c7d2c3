#pragma once
// The component on every item object: names the item's product.
#include "game/goods/Goods.h"
#include "platform/core/Component.h"

namespace hb {
class SceneObject;
}

namespace Farm {

class Product : public hb::Component {
 public:
  // Goods assets live for the whole run (world's goods table), so a plain
  // pointer cannot dangle.
  const Goods* goods = nullptr;
  explicit Product(const Goods* g = nullptr) : goods(g) {}
};

// The product id of an item object, or 0 when it carries no product.
int32_t ProductIdOf(const hb::SceneObject* item);

}  // namespace Farm
