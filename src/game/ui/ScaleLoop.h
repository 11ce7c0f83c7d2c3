#pragma once
// An endless pulse: the target grows to scaleFactor and back, each way over
// scaleDuration. Tapping the button it decorates ends the pulse.
#include "platform/core/Engine.h"
#include "platform/tween/Tween.h"

class ScaleLoop : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> target;
  float scaleDuration = 1;
  float scaleFactor = 2;
  hb::SequencePtr sequence;

  void Start() override;
  // Stops this pulse only: stopping every tween of the game would also drop
  // money and experience in flight and freeze popups half-way.
  void OnClick();
};
