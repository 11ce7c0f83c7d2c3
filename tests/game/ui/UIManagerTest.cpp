#include <gtest/gtest.h>

#include <locale>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// A locale whose numbers use a decimal comma, as many regions write them.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// Puts the number locale back after a test changed it.
struct ScopedNumberLocale {
  std::locale saved = UIManager::numberLocale();
  explicit ScopedNumberLocale(std::locale l) { UIManager::numberLocale() = l; }
  ~ScopedNumberLocale() { UIManager::numberLocale() = saved; }
};

TEST(FormatTest, NumbersAndTimesAsTheHudShowsThem) {
  ScopedNumberLocale dot(std::locale::classic());
  struct Case {
    float n;
    const char* dot;
    const char* comma;
  };
  const Case numbers[] = {
      {999, "999", "999"},
      {1000, "1k", "1k"},
      {1500, "1.5k", "1,5k"},
      {1234.5f, "1.23k", "1,23k"},
      {999999, "1000k", "1000k"},
      {2500000000.0f, "2.5b", "2,5b"},
      {0.5f, "0.5", "0,5"},
      {0, "0", "0"},
      {2500000, "2.5m", "2,5m"},
      {31, "31", "31"},
      {-250.75f, "-250.75", "-250,75"},
      {1000000000, "1b", "1b"},
  };
  for (const Case& c : numbers) EXPECT_EQ(UIManager::FormatNumber(c.n), c.dot) << c.n;
  {
    ScopedNumberLocale comma(std::locale(std::locale::classic(), new CommaPunct));
    for (const Case& c : numbers) EXPECT_EQ(UIManager::FormatNumber(c.n), c.comma) << c.n;
  }
  struct Time {
    float s;
    const char* shown;
  };
  for (Time t : {Time{150, "02:30"}, Time{59.9f, "00:59"}, Time{6000, "100:00"}, Time{0, "00:00"}, Time{61, "01:01"}})
    EXPECT_EQ(UIManager::FormatTime(t.s), t.shown) << t.s;
}

class UIManagerTest : public ::testing::Test {
 protected:
  hb::Engine e;
  GameManager* gm = nullptr;

  void SetUp() override { hb::SettingsStore::Get().OpenInMemory(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kStep);
  }
};

// Displayed money and experience are rounded up, so a reward of 30.000002
// never shows as 30 and 999.2 already reads as 1k.
TEST_F(UIManagerTest, ReadOutRoundsUpAndFillsTheBar) {
  gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  hb::SceneObject* hud = e.CreateObject("HUD");
  auto* money = e.CreateObject("Money", hud)->AddComponent<hb::Text>();
  auto* level = e.CreateObject("Level", hud)->AddComponent<hb::Text>();
  auto* exp = e.CreateObject("Exp", hud)->AddComponent<hb::Text>();
  auto* bar = e.CreateObject("Bar", hud)->AddComponent<hb::Image>();
  auto* ui = hud->AddComponent<UIManager>();
  ui->moneyText = money;
  ui->levelText = level;
  ui->expText = exp;
  ui->EXPBarImage = bar;
  Frames(2);
  struct Case {
    float money;
    const char* shown;
  };
  for (Case c : {Case{0.0f, "0"}, Case{30.000002f, "31"}, Case{999.2f, "1k"}, Case{0.5f, "1"}, Case{1499.5f, "1.5k"}}) {
    gm->money = c.money;
    Frames(1);
    EXPECT_EQ(money->text, c.shown) << c.money;
  }
  gm->level = 3;
  gm->maxExp = 130;
  gm->currentExp = 12.1f;
  Frames(1);
  EXPECT_EQ(level->text, "3");
  EXPECT_EQ(exp->text, "13/130");
  EXPECT_NEAR(bar->fillAmount, 0.093f, 0.0005f);
}

}  // namespace
