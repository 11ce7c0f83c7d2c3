#pragma once
// World-space text that faces the same way as the camera, so it reads flat
// on the screen wherever it stands. Turns after the frame's updates, once
// the camera has moved.
#include "platform/core/Engine.h"

namespace hb {
class Camera;
}

class TextAngle : public hb::Component {
 public:
  hb::Ref<hb::Camera> mainCamera;
  void Start() override;
  void LateUpdate() override;
};
