#pragma once
// A plain read-out of the player's money (rounded up, as all displayed money
// is) and level, shown at the top of the screen until the full HUD exists.
// The level is written through its label, so the word in front of the
// number follows the language.
#include "game/shell/LanguageLabel.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

class MoneyReadout : public hb::Component {
 public:
  hb::Ref<hb::Text> moneyText;
  hb::Ref<LanguageLabel> levelLabel;

  void Update() override;

 private:
  long long shownMoney_ = -1;
  int shownLevel_ = -1;
};
