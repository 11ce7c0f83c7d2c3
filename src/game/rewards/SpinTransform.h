#pragma once
// Data for a turning part (the delivery car's wheels): the car switches the
// component on and off; the speed and axis are read by whoever turns it.
#include "platform/core/Engine.h"

class SpinTransform : public hb::Component {
 public:
  float rotationSpeed = 10;
  hb::Vec3 v3;
};
