#pragma once
// Shows the offline notice while the platform reports no network: checked at
// once before the first frame, then every `checkInterval` seconds for as
// long as this object is active.
#include "platform/core/Engine.h"

class CheckInternet : public hb::Component {
 public:
  float checkInterval = 5;
  hb::Ref<hb::SceneObject> noInternetUI;

  void Start() override;

 private:
  hb::Routine CheckLoop();
};
