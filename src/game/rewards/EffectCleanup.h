#pragma once
// Rides on a copy of an effect template (dust, the unlock celebration): once
// every particle effect in the copy has stopped playing, the copy removes
// itself, so spawning effects never leaves objects behind.
#include "platform/core/Engine.h"

class EffectCleanup : public hb::Component {
 public:
  void Update() override;
};
