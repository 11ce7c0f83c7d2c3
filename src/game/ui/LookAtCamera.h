#pragma once
// Points its forward axis at a camera (or any transform) every frame.
#include "platform/core/Engine.h"

class LookAtCamera : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> cameraTransform;
  void Update() override;
};
