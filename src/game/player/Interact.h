#pragma once
// Pulses the border of a zone while the player stands in it; a zone that needs
// money shows a flat border while the purse is empty.
#include "platform/core/Component.h"

namespace hb {
class SceneObject;
class TriggerVolume;
}

class Interact : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> border;  // the zone's border (scaled)
  bool noMoney = false;             // the zone does not depend on the player's money
  bool imPoor = false;              // the border was reset for an empty purse

  void Update() override;
  void OnTriggerEnter(hb::TriggerVolume& other) override;
  void OnTriggerStay(hb::TriggerVolume& other) override;
  void OnTriggerExit(hb::TriggerVolume& other) override;
};
