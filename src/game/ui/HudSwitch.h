#pragma once
// F3 hides or shows the HUD, and each press logs the frame rate of the
// stretch that just ended ("HUD shown: 300 frames in 2.51 s, 119.5 fps"), so
// one windowed run can measure what drawing the HUD costs. Only the canvases
// are switched off: the HUD's components and routines (ad breaks) run on.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"

class HudSwitch : public hb::Component {
 public:
  std::vector<hb::Ref<hb::Canvas>> canvases;

  void Update() override;

 private:
  bool shown_ = true;
  int frames_ = 0;
  double since_ = -1;
};
