#include <gtest/gtest.h>

#include "game/core/GameManager.h"
#include "game/ui/MoneyReadout.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

// Displayed money is rounded up, so a reward of 30.000002 never shows as 30.
TEST(MoneyReadoutTest, ShowsMoneyRoundedUpAndTheLevel) {
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine e;
  auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  auto* ui = e.CreateObject("Readout");
  auto* money = e.CreateObject("Money", ui)->AddComponent<hb::Text>();
  auto* level = e.CreateObject("Level", ui)->AddComponent<hb::Text>();
  auto* readout = ui->AddComponent<MoneyReadout>();
  readout->moneyText = money;
  readout->levelText = level;
  e.Frame(1.0 / 60);
  struct Case {
    float money;
    const char* shown;
  };
  for (Case c : {Case{0.0f, "0"}, Case{30.000002f, "31"}, Case{45.0f, "45"}, Case{0.5f, "1"}}) {
    gm->money = c.money;
    e.Frame(1.0 / 60);
    EXPECT_EQ(money->text, c.shown) << c.money;
  }
  gm->level = 3;
  e.Frame(1.0 / 60);
  EXPECT_EQ(level->text, "Lv 3");
}
