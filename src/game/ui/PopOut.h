#pragma once
// Brings a button or panel into view `delay` seconds after it is enabled:
// grown in place with an overshoot, or slid up from below the screen past its
// place and back. Replays every time it is enabled. With checkForRewardedAd
// it shows only while a rewarded ad is ready, and hides itself otherwise.
#include "platform/core/Engine.h"
#include "platform/ui/RectTransform.h"

class PopOut : public hb::Component {
 public:
  hb::Ref<hb::RectTransform> rect;
  float delay = 0;
  bool inplace = false;
  float threshold = 1.2f;
  bool checkForRewardedAd = false;
  hb::Vec2 oldPos;

  void OnEnable() override;
  // A panel switched off mid-entrance is put back at rest, so the next
  // entrance does not take a point of the slide for its place.
  void OnDisable() override;

 private:
  hb::Routine Entrance();
};
