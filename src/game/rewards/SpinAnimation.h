#pragma once
// Turns its object once about `spinAxis` by a whole turn each time it is
// enabled (and once more before its first frame), on unscaled time; with
// `isLooping` it keeps turning. Used on glows and sunbursts behind rewards.
#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

class SpinAnimation : public hb::Component {
 public:
  float spinDuration = 1;
  hb::Vec3 spinAxis{0, 1, 0};
  hb::Ease spinEase = hb::Ease::Linear;
  bool isLooping = false;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void StartSpin();
  hb::TweenPtr tween_;
};
