#pragma once
// The one-time hint about napping staff: the first time any hired hand (a
// farm worker or the hired cashier) is seen asleep, a panel slides in saying
// so. "SleepTriggered" in the settings store remembers that it was shown, so
// it never shows again in this installation.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace hb {
class SceneObject;
class Text;
}  // namespace hb

class SleepManager : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> targetToEnable;  // the hint panel
  bool triggered = false;
  hb::Ref<hb::Text> messageText;
  // Rows of the text table holding the two messages in the player's language;
  // without them (or without a language service) the English texts below show.
  int32_t cashierMessageId = -1;
  int32_t farmerMessageId = -1;

  static constexpr const char* kKey = "SleepTriggered";
  static constexpr const char* kCashierMessage =
      "Your cashier has entered power-saving mode. Kindly wake her up before customers start stacking.";
  static constexpr const char* kFarmerMessage =
      "The crops aren\u2019t going to harvest themselves... wake your farmer up!";

  void HandleStealingUI();

  void Start() override;
  void Update() override;
};
