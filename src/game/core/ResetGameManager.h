#pragma once
// Makes sure the pad price multiplier exists before any pad is created, and
// wipes all progress on request (every later game's pads cost twice as much).
#include <cstdint>

#include "platform/core/Engine.h"

class ResetGameManager : public hb::Component {
public:
  static constexpr const char *MultiplierForReset = "MultiplierRef";
  // Doubling stops here, so repeated resets cannot overflow the price.
  static constexpr int32_t kMaxMultiplier = 1048576;

  void ResetGameProgress();
  void OnCreate() override;
};
