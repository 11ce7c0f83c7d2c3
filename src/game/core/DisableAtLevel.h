#pragma once
// Removes its object for good once the player reaches `level` (run-down
// scenery that the growing village replaces).
#include <cstdint>

#include "platform/core/Engine.h"

class DisableAtLevel : public hb::Component {
 public:
  int32_t level = 0;
  void Update() override;
};
