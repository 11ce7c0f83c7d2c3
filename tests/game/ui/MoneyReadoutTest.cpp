/*
 * Builds a small scene with a language manager, a game manager and a readout, then changes money,
 * level and language and checks the texts one frame after each change. The game manager holds the
 * numbers, the text table the level's word.
 */
#include <gtest/gtest.h>

#include "game/core/GameManager.h"
#include "game/shell/LanguageManager.h"
#include "game/ui/MoneyReadout.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

// Displayed money is rounded up, so a reward of 30.000002 never shows as 30;
// the level's word comes from the text table in the current language.
TEST(MoneyReadoutTest, ShowsMoneyRoundedUpAndTheLevel) {
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine e;
  auto* lm = e.CreateObject("LanguageManager")->AddComponent<LanguageManager>();
  auto table = std::make_shared<ExcelLanguage>();
  table->textLanguages = {{0, "Lv", "Cấp"}};
  lm->file = table;
  auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  auto* ui = e.CreateObject("Readout");
  auto* money = e.CreateObject("Money", ui)->AddComponent<hb::Text>();
  auto* level = e.CreateObject("Level", ui)->AddComponent<hb::Text>();
  auto* readout = ui->AddComponent<MoneyReadout>();
  readout->moneyText = money;
  auto* label = level->object()->AddComponent<LanguageLabel>();
  label->index = 0;
  readout->levelLabel = label;
  e.Frame(1.0 / 60);
  struct Case {
    float money;
    const char* shown;
  };
  // 30.000002f is the next float above 30, so even the smallest excess must give 31, while a whole
  // 45 stays 45.
  for (Case c : {Case{0.0f, "0"}, Case{30.000002f, "31"}, Case{45.0f, "45"}, Case{0.5f, "1"}}) {
    gm->money = c.money;
    e.Frame(1.0 / 60);
    EXPECT_EQ(money->text, c.shown) << c.money;
  }
  gm->level = 3;
  e.Frame(1.0 / 60);
  EXPECT_EQ(level->text, "Lv 3");
  // 0 picks the row's second word; the level stays 3, so only the word may change.
  lm->ChangeLanguage(0);
  e.Frame(1.0 / 60);
  EXPECT_EQ(level->text, "Cấp 3");
  gm->level = 4;
  e.Frame(1.0 / 60);
  EXPECT_EQ(level->text, "Cấp 4");
}
