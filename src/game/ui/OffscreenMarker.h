#pragma once
// Marks a place for the camera's off-screen overlay: while the place is out
// of view, an icon and an arrow at the screen edge point to it. The overlay
// itself (a platform service) does the drawing; this only registers.
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

class OffscreenMarker : public hb::Component {
 public:
  std::string Icon;   // sprite name
  std::string Arrow;  // sprite name; empty: the overlay's own arrow
  hb::Color Color{1, 1, 1, 1};
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  hb::Ref<hb::Component> registered_;
};
