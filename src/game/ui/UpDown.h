#pragma once
// An endless bob of a UI element: up by movementDistance and back, each way
// over movementDuration.
#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

namespace hb {
class RectTransform;
}

class UpDown : public hb::Component {
 public:
  hb::Ref<hb::RectTransform> uiObject;
  float movementDistance = 100;
  float movementDuration = 1;

  void Start() override;

 private:
  hb::SequencePtr sequence_;
};
