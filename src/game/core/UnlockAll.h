#pragma once
// The test pad: walking onto it grants a large sum and, with `unlock` set,
// opens every pad of the unlock order.
#include "platform/core/Component.h"

class UnlockAll : public hb::Component {
 public:
  bool unlock = false;
  // The player walked on: pads keep being cleared as they come on offer.
  bool opening = false;
  static constexpr float kGrant = 1000000;

  void OnTriggerEnter(hb::TriggerVolume& other) override;
  void Update() override;

 private:
  void ClearPads();
};
