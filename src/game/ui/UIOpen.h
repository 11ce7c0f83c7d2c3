#pragma once
// Marks a blocking popup: while it is shown the world does not take the
// player's drag. A flag, not a count: closing any such popup gives the drag
// back even if another is still open.
#include "platform/core/Engine.h"

class UIOpen : public hb::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};
