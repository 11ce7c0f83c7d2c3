#pragma once
// Turns smoothly on the ground plane toward a target (pointers over places).
#include "platform/core/Engine.h"

class Indicator : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> target;
  void Update() override;
};
