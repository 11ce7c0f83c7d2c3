#pragma once
// Rides on every icon in flight to the HUD. Once the arrival step has run the
// icon is removed; an icon whose flight was stopped before it landed (every
// tween killed, say) is removed too and credits nothing.
#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

class FlightIcon : public hb::Component {
 public:
  hb::TweenPtr flight;
  bool landed = false;

  // The arrival step has run: the icon goes at the end of this frame.
  void Land();
  bool inAir() const { return !landed && !dropped_; }

  void Update() override;

 private:
  bool dropped_ = false;
};
