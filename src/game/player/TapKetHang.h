#pragma once
// Where the goods left in the delivery car go when its fuel runs out: they
// are sold off for half their base income, paid as money flights to the HUD.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Cart;

class TapKetHang : public hb::Component {
 public:
  // Running totals for the state summary: trips ended here, money sold off.
  int32_t trips = 0;
  float soldOff = 0;

  // Sells every item of `cart` (the car's stack) and empties it.
  void CreateStacks(Cart* cart);
  // Pays half of `sum` in `n` equal parts, one money flight a frame.
  hb::Routine DelayRefund(float sum, int32_t n);
};
