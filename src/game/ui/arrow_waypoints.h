#pragma once
// The guide arrow at the player's feet: turns toward the pad on offer now
// (GameManager::focusPosition), quickly at first and slowing as it closes in.
#include "platform/core/Engine.h"

class arrow_waypoints : public hb::Component {
 public:
  float rotationSpeed = 5;
  void Update() override;
};
