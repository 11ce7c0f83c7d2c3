#pragma once
// Asks the platform for 60 frames a second as soon as it is created.
#include "platform/core/Component.h"

class AppFps : public hb::Component {
 public:
  void OnCreate() override;
};
