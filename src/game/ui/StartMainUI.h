#pragma once
// The HUD's entrance: nine elements are pushed 350 px off their places and
// slide back in four waves 0.2 s apart, overshoot by 20 px and settle. Runs
// once, before the component's first frame.
#include <array>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

class StartMainUI : public hb::Component {
 public:
  // Rest positions (world x, y: screen pixels), recorded before moving away.
  std::vector<hb::Vec2> oldPos;
  std::array<hb::Ref<hb::RectTransform>, 9> rects;
  // Seconds of the slide in; the settle takes half of it.
  float speed = 0.5f;

  static constexpr float kPush = 350;
  static constexpr float kOvershoot = 20;

  void Start() override;
};
