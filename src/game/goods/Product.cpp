/*
 * Reads an item's product id; 0 also covers a component whose goods is unset.
 */
#include "game/goods/Product.h"

#include "platform/core/SceneObject.h"

namespace Farm {

int32_t ProductIdOf(const hb::SceneObject* item) {
  if (!item) return 0;
  const Product* p = item->GetComponent<Product>();
  return p && p->goods ? p->goods->id : 0;
}

}  // namespace Farm
