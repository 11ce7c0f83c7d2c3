#pragma once
// Removes its own object `time` seconds after it starts (effect copies).
#include "platform/core/Engine.h"

class SelfDestroy : public hb::Component {
 public:
  float time = 0;
  void Start() override;
};
