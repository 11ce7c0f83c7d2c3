#pragma once
// Press feedback of a button: a click sound and a quick squash and restore,
// on unscaled time so it also plays while the game is paused.
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

class ButtonAnimation : public hb::Component {
 public:
  float scaleAmount = 0.8f;
  float duration = 0.1f;
  hb::Vec3 originalScale{1, 1, 1};
  bool upgrade = false;

  void OnButtonClick(hb::SceneObject* button);
  void ResetButtonScale(hb::SceneObject* button);
};
