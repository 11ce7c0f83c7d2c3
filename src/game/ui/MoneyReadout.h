#pragma once
// A plain read-out of the player's money (rounded up, as all displayed money
// is) and level, shown at the top of the screen until the full HUD exists.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

class MoneyReadout : public hb::Component {
 public:
  hb::Ref<hb::Text> moneyText;
  hb::Ref<hb::Text> levelText;

  void Update() override;

 private:
  long long shownMoney_ = -1;
  int shownLevel_ = -1;
};
