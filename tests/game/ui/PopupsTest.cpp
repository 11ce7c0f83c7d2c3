// Popups slide in and out, tabs switch, and the level-up popup pays its
// reward once.
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/rewards/AdsManager.h"
#include "game/ui/UIManager.h"
#include "platform/app/HouseAds.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"

namespace {

constexpr double kDt = 1.0 / 60;

class PopupsTest : public ::testing::Test {
 protected:
  hb::Engine e;
  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
  std::vector<float> moneyFlights, expFlights;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    hb::Input::Get().SetScreenSize({1080, 1920});
    GameManager::moneyEffect = [this](float a, hb::Transform*) { moneyFlights.push_back(a); };
    GameManager::expEffect = [this](float a, hb::Transform*) { expFlights.push_back(a); };
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    ui = e.CreateObject("MainUI")->AddComponent<UIManager>();
    Frames(1);
  }
  void TearDown() override {
    GameManager::moneyEffect = nullptr;
    GameManager::expEffect = nullptr;
    hb::Time::SetTimeScale(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kDt);
  }
  // A popup canvas with its panel at (0, 100).
  hb::RectTransform* Popup(const std::string& name) {
    hb::SceneObject* canvas = e.CreateObject(name);
    hb::SceneObject* panel = e.CreateObject("Panel", canvas);
    auto* rt = panel->AddComponent<hb::RectTransform>();
    rt->anchoredPosition = {0, 100};
    panel->AddComponent<hb::Image>(hb::Color{1, 1, 1, 0.9f});
    return rt;
  }
  // The ad service on quick house ads; a rewarded ad is ready about a
  // second later.
  AdsManager* StartAds() {
    hb::ads::HouseAds& house = hb::ads::HouseAds::Get();
    house.initDelay = 0.1f;
    house.loadDelay = 0.2f;
    house.networkLatencySeconds = 0;
    return e.CreateObject("AdsManager")->AddComponent<AdsManager>();
  }
  // The level-up popup with its four texts, announced by the game manager
  // at level 1; returns its canvas.
  hb::SceneObject* AnnounceLevelUp() {
    hb::RectTransform* panel = Popup("UILevelUp");
    hb::SceneObject* canvas = panel->object()->parent();
    canvas->SetActive(false);
    ui->UILevelUp = canvas;
    for (auto* f : {&ui->oldCart, &ui->newCart, &ui->reward, &ui->expBonus})
      *f = e.CreateObject("Text", panel->object())->AddComponent<hb::Text>();
    GameManager::showLevelUp = [this](int32_t o, int32_t n, float r, float b) { ui->ShowLevelUp(o, n, r, b); };
    gm->currentExp = gm->maxExp;
    Frames(1);
    GameManager::showLevelUp = nullptr;
    return canvas;
  }
  static float Sum(const std::vector<float>& v) {
    float s = 0;
    for (float x : v) s += x;
    return s;
  }
};

// On a 1920-px screen: down to −1920, wait 0.5 s, rise to 100 + 384 in 0.5 s,
// settle at 100 in 0.5 s. A close request while it still moves is dropped.
TEST_F(PopupsTest, APopupRisesOvershootsAndSettlesAndIgnoresACloseWhileMoving) {
  hb::RectTransform* panel = Popup("Shop");
  ui->OpenPopUp(panel);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, -1920);
  Frames(29);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, -1920);
  ui->TurnOffPopUp(panel);  // dropped: it is moving
  Frames(31);
  EXPECT_NEAR(panel->anchoredPosition.y, 484, 1);
  Frames(30);
  EXPECT_NEAR(panel->anchoredPosition.y, 100, 1e-3);
  EXPECT_TRUE(panel->object()->parent()->activeSelf());
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, 0);
}

// The 0.2-s wait runs on scaled time: paused, the close waits; then the
// slide runs on real time, so it finishes even if the game pauses again.
TEST_F(PopupsTest, ClosingWaitsForResumeThenSlidesOnRealTimeAndLetsExperienceFlow) {
  hb::RectTransform* panel = Popup("LevelUp");
  hb::SceneObject* canvas = panel->object()->parent();
  gm->gainExp = false;
  gm->draggable = false;  // no new level-up test while the bar is held full
  hb::Time::SetTimeScale(0);
  ui->TurnOffPopUp(panel);
  Frames(120);
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_FLOAT_EQ(panel->GetComponent<hb::Image>()->color.a, 0.9f);
  hb::Time::SetTimeScale(1);
  Frames(13);  // the wait is over: the picture fades out, the slide starts
  EXPECT_FLOAT_EQ(panel->GetComponent<hb::Image>()->color.a, 0);
  hb::Time::SetTimeScale(0);
  Frames(95);
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, 100);
  EXPECT_FLOAT_EQ(panel->GetComponent<hb::Image>()->color.a, 0.9f);
  EXPECT_TRUE(gm->gainExp);
}

TEST_F(PopupsTest, OpenTabShowsOneTabScrolledToTheTopAndDisablesOnlyItsButton) {
  std::vector<hb::SceneObject*> tabs, buttons, marks;
  for (int i = 0; i < 3; ++i) {
    hb::SceneObject* tab = e.CreateObject("Tab" + std::to_string(i));
    auto* list = e.CreateObject("List", tab)->AddComponent<hb::ScrollList>();
    list->scroll = 250;
    hb::SceneObject* button = e.CreateObject("TabButton" + std::to_string(i));
    button->AddComponent<hb::Button>();
    hb::SceneObject* mark = e.CreateObject("Selected", button);
    tabs.push_back(tab);
    buttons.push_back(button);
    marks.push_back(mark);
    ui->tabs.push_back(tab);
    ui->tabBtnImages.push_back(mark);
  }
  ui->OpenTab(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs[i]->activeSelf(), i == 2) << i;
    EXPECT_EQ(buttons[i]->GetComponent<hb::Button>()->enabled(), i != 2) << i;
    EXPECT_TRUE(buttons[i]->activeSelf());
    EXPECT_EQ(marks[i]->activeSelf(), i == 2) << i;
  }
  EXPECT_FLOAT_EQ(tabs[2]->GetComponentInChildren<hb::ScrollList>()->scroll, 0);
}

// At level 1: capacity 10 → 11, reward 100 × 0.3 = 30.000002 shown as +31,
// bonus 13. The free button pays the reward and 13 experience once, however
// many taps reach it (a tap during the closing slide, a double tap).
TEST_F(PopupsTest, TheLevelUpPopupShowsItsNumbersAndPaysTheFreeRewardOnce) {
  hb::SceneObject* canvas = AnnounceLevelUp();
  ASSERT_TRUE(canvas->activeSelf());
  EXPECT_EQ(ui->oldCart->text, "10");
  EXPECT_EQ(ui->newCart->text, "11");
  EXPECT_EQ(ui->reward->text, "+31");
  EXPECT_EQ(ui->expBonus->text, "+13");
  EXPECT_FLOAT_EQ(ui->oldReward, 100 * 0.3f);
  Frames(90);  // settled
  ui->GetLevelUpRewardFree(canvas);
  ui->GetLevelUpRewardFree(canvas);
  Frames(20);
  ui->GetLevelUpRewardFree(canvas);  // during the closing slide
  Frames(120);
  EXPECT_EQ(gm->level, 2);
  EXPECT_FLOAT_EQ(Sum(moneyFlights), 100 * 0.3f);
  EXPECT_NEAR(Sum(expFlights), 13, 1e-4);
  EXPECT_FALSE(canvas->activeSelf());
}

// The ad button: with no ad ready nothing happens and the popup stays; with
// one, a double tap shows one ad, which pays three times the money and 13
// experience once, restarts the ad-break clock and closes the popup.
TEST_F(PopupsTest, TheAdRewardPaysThreeTimesOnceAndRestartsTheAdBreakClock) {
  hb::SceneObject* canvas = AnnounceLevelUp();
  StartAds();
  Frames(1);
  ASSERT_FALSE(AdsManager::Instance->IsRewardedAdReady());
  ui->GetLevelUpRewardAds(canvas);
  Frames(90);  // settled, and now an ad is ready
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_TRUE(ui->levelUpRewardPending);
  EXPECT_TRUE(moneyFlights.empty());
  ASSERT_TRUE(AdsManager::Instance->IsRewardedAdReady());
  gm->interTimer = 50;
  gm->playTimer = 50;
  ui->GetLevelUpRewardAds(canvas);
  ui->GetLevelUpRewardAds(canvas);
  Frames(240);
  EXPECT_EQ(hb::ads::HouseAds::Get().stats.rewardedShown, 1);
  EXPECT_EQ(gm->level, 2);
  EXPECT_NEAR(Sum(moneyFlights), 3 * 30.000002f, 1e-3f);
  EXPECT_NEAR(Sum(expFlights), 13, 1e-4);
  EXPECT_LT(gm->interTimer, 5);
  EXPECT_LT(gm->playTimer, 5);
  EXPECT_FALSE(canvas->activeSelf());
}

TEST_F(PopupsTest, TheTheftBannerSlidesDownWaitsAndHidesAgain) {
  hb::SceneObject* banner = e.CreateObject("TheftBanner");
  auto* rt = banner->AddComponent<hb::RectTransform>();
  rt->anchoredPosition = {0, 1200};
  banner->SetActive(false);
  ui->targetToEnable = banner;
  std::vector<std::string> lines;
  int hook = hb::Log::AddHook([&](hb::LogLevel, std::string_view t) { lines.emplace_back(t); });
  ui->HandleStealingUI();
  EXPECT_TRUE(banner->activeSelf());
  Frames(61);
  EXPECT_NEAR(rt->anchoredPosition.y, 180, 1e-3);
  Frames(60 * 3 + 62);
  hb::Log::RemoveHook(hook);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_NEAR(rt->anchoredPosition.y, 1200, 1e-3);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Target hidden again after sliding."), lines.end());
}

// Broke on a pad: never on the first entry; from the third on, one frame
// after the check, once the pad has stood for more than a second.
TEST_F(PopupsTest, TheHelpOfferShowsOnlyWhenBrokeOnAnOlderPadPastTheFirstEntry) {
  hb::RectTransform* panel = Popup("UnlockRewardUI");
  hb::SceneObject* popup = panel->object()->parent();
  popup->SetActive(false);
  ui->unlockRewardUI = popup;
  auto* pad = e.CreateObject("Pad")->AddComponent<Unlock>();
  pad->price = 200;
  Frames(1);
  ASSERT_FLOAT_EQ(pad->remain, 200);
  gm->money = 0;
  struct Case {
    int32_t current;
    float padAge;
    bool shown;
  } cases[] = {{0, 2, false}, {2, 0.5f, false}, {2, 2, true}};
  for (const Case& c : cases) {
    popup->SetActive(false);
    gm->currentUnlocked = c.current;
    pad->unlockTime = c.padAge;
    ui->shouldShowUnlockReward = true;
    ui->ShowUnlockReward();
    EXPECT_FALSE(popup->activeSelf()) << "not in the same frame";
    Frames(1);
    EXPECT_EQ(popup->activeSelf(), c.shown) << "entry " << c.current << ", pad " << c.padAge << " s old";
  }
  gm->money = 5;  // not broke
  popup->SetActive(false);
  ui->shouldShowUnlockReward = true;
  Frames(2);
  EXPECT_FALSE(popup->activeSelf());
}

}  // namespace

// The help's ad takes 30 % of the price off what is owed, never all of it,
// and goes to the money pad even when an ad pad stands first in the scene.
TEST_F(PopupsTest, TheHelpAdTakesPartOfTheMoneyPadsPriceOff) {
  StartAds();
  hb::RectTransform* panel = Popup("UnlockRewardUI");
  hb::SceneObject* popup = panel->object()->parent();
  popup->SetActive(false);
  ui->unlockRewardUI = popup;
  auto* adPad = e.CreateObject("AdPad")->AddComponent<Unlock>();
  adPad->price = 1;
  adPad->unlockByRewardAd = true;
  auto* pad = e.CreateObject("Pad")->AddComponent<Unlock>();
  pad->price = 200;
  gm->currentUnlocked = 2;
  Frames(60);
  struct Case {
    float price, remain, left;
  } cases[] = {{200, 200, 140}, {200, 30, 1}, {2, 2, 1}};
  float given = 0;
  for (const Case& c : cases) {
    pad->price = c.price;
    pad->remain = c.remain;
    pad->unlockTime = 2;
    gm->money = 0;
    ui->shouldShowUnlockReward = true;
    Frames(100);  // shown, settled, and the next ad loaded
    ASSERT_TRUE(popup->activeSelf()) << c.remain;
    ASSERT_TRUE(AdsManager::Instance->IsRewardedAdReady());
    ui->AcceptUnlockHelp();
    Frames(200);
    EXPECT_FLOAT_EQ(pad->remain, c.left) << c.price << " " << c.remain;
    EXPECT_FLOAT_EQ(adPad->remain, 1);
    EXPECT_FALSE(popup->activeSelf());
    given += c.remain - c.left;
  }
  EXPECT_FLOAT_EQ(ui->unlockHelpGiven, given);
}
