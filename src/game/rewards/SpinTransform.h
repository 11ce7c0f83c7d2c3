#pragma once
// A turning part (the delivery car's wheels): while enabled it turns its
// object about its local axis `v3` at `rotationSpeed` degrees a second; the
// car switches it on and off.
#include "platform/core/Engine.h"

class SpinTransform : public hb::Component {
 public:
  float rotationSpeed = 10;
  hb::Vec3 v3;

  void Update() override;
};
