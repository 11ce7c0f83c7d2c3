#pragma once
// A marker on the farm workers' templates; it only says so in the log each
// time it is switched on.
#include "platform/core/Component.h"

class farmerwork : public hb::Component {
 public:
  void OnEnable() override;
};
