#pragma once
// A drop place: the row of slots where unloaded items land (a shelf's
// delivery point, a farm place's or factory's input tray).
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace hb {
class SceneObject;
}

class MatPlace : public hb::Component {
 public:
  int32_t currentQuantity = 0;                // raised at each departure toward it
  std::vector<hb::Ref<hb::SceneObject>> pos;  // slots; an item is the child of its slot

  // Closes gaps among the slots and settles each slot's first item on it.
  void UpdateMat();
};
