#pragma once
// The spot behind a checkout: whoever stands here staffs it (the player, a
// worker, or the hired cashier while she is awake).
#include "platform/core/Component.h"

namespace hb {
class SceneObject;
class TriggerVolume;
}  // namespace hb
class Cashier;

class CashierWorkPlace : public hb::Component {
 public:
  hb::Ref<Cashier> cashier;
  hb::Ref<hb::SceneObject> currentCashier;
  bool playerInside = false;

  void OnTriggerStay(hb::TriggerVolume& other) override;
  void OnTriggerExit(hb::TriggerVolume& other) override;
  void Update() override;

 private:
  bool staffed_ = false;  // currentCashier was set: a destroyed one reads as none
};
