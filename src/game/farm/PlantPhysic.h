#pragma once
// Sits on the first child of a crop model: names the plant's sway, which the
// plot switches off while the crop grows and on once it is ripe.
#include "platform/anim/SwayEffect.h"
#include "platform/core/Component.h"

class PlantPhysic : public hb::Component {
 public:
  hb::Ref<hb::SwayEffect> bonesStimulator;

  // Switches the sway on or off (nothing without one).
  void SetSway(bool on);
};
