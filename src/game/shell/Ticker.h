#pragma once
// A tenth-of-a-second tick for whoever subscribes; at most one tick a frame.
#include <functional>
#include <vector>

#include "platform/core/Component.h"

class Ticker : public hb::Component {
 public:
  static inline float tickTime = 0.1f;
  static inline std::vector<std::function<void()>> onTickAction;
  float _tickerTimer = 0;

  void Update() override;
};
