#pragma once
// The zombie button's effect: puts the zombie to sleep for 60 s.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Slap : public hb::Component {
 public:
  static inline hb::Ref<Slap> instance;
  static constexpr float kSleepSeconds = 60;

  void OnZombieButtonPressed();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  hb::Routine WakeLater();
};
