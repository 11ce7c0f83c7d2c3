#pragma once
// Puts the object's first child back at `pos` once, shortly after the scene
// starts (animated models can drift off their mount while loading).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class KeepInplace : public hb::Component {
 public:
  hb::Vec3 pos;          // local position of the first child
  float delayTime = 0;   // seconds since the component started

  void Update() override;
};
