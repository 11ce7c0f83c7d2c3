#pragma once
// Faces a target on the ground plane at once, every frame.
#include "platform/core/Engine.h"

class RotateTowardsTargetYOnly : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> target;
  void Update() override;
};
