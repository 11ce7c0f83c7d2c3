#include "game/ui/MoneyReadout.h"

#include <cmath>
#include <string>

#include "game/core/GameManager.h"

void MoneyReadout::Update() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // Texts are re-rasterised when they change, so only write on a change.
  long long money = (long long)std::ceil(double(gm->money));
  if (money != shownMoney_ && moneyText) {
    moneyText->text = std::to_string(money);
    shownMoney_ = money;
  }
  if (gm->level != shownLevel_ && levelLabel) {
    levelLabel->SetSuffix(std::to_string(gm->level));
    shownLevel_ = gm->level;
  }
}
