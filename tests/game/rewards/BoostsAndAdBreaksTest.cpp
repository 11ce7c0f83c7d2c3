/*
 * Drives the boost buttons, the timed ad break and the inactivity countdown frame by frame on the
 * engine from the ads fixture. Each test first calls Make, which builds the game manager, the HUD
 * and, if wanted, the ad service. The tests then write timers straight into the game manager or
 * let frames run, and read the outcome from texts, active flags, ad statistics and log lines.
 * Exact moments depend on the fixed step, so waits are placed just before and just after a
 * threshold.
 */
#include "AdsFixture.h"
#include "game/core/GameManager.h"
#include "game/rewards/BoostButtons.h"
#include "game/rewards/InactiveTimer.h"
#include "game/ui/UIManager.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using namespace ads_test;

namespace {

// A frame time that adds up exactly, so a run of 1-s waits does not drift.
constexpr double kStep = 1.0 / 64.0;

// The pointers stay null until Make has run, and ads stays null after Make(false).
class BoostsAndAdBreaksTest : public AdsFixture {
 protected:
  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
  AdsManager* ads = nullptr;
  hb::Text* incomeText = nullptr;
  hb::Text* speedText = nullptr;

  // A boost button: three face children, then its text.
  hb::Text* Button(const std::string& name) {
    // Creation order matters: the faces become children 0 to 2, where FaceShown looks for them,
    // and the text comes after them so that hiding the faces can leave it visible.
    hb::SceneObject* b = e.CreateObject(name);
    b->AddComponent<hb::Button>();
    for (int i = 0; i < 3; ++i) e.CreateObject("Face" + std::to_string(i), b);
    return e.CreateObject("Remain", b)->AddComponent<hb::Text>();
  }

  void Make(bool withAds = true) {
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    if (withAds) ads = MakeAds();
    hb::SceneObject* hud = e.CreateObject("MainUI");
    ui = hud->AddComponent<UIManager>();
    incomeText = Button("Income");
    speedText = Button("Speed");
    ui->incomeRemain = incomeText;
    ui->speedRemain = speedText;
    ui->adBreak = e.CreateObject("AdBreak");
    ui->adBreak->SetActive(false);
    ui->timerText = e.CreateObject("Seconds")->AddComponent<hb::Text>();
  }

  // Rounds to the nearest whole frame: 114.9 s is 7353.6 steps, so 7354 frames run, or about
  // 114.906 s.
  void Run(double seconds) {
    for (int i = 0; i < int(seconds / kStep + 0.5); ++i) e.Frame(kStep);
  }

  InactiveTimer* Countdown(float threshold, bool play) {
    auto* timer = e.CreateObject("Countdown")->AddComponent<InactiveTimer>();
    timer->time = threshold;
    timer->play = play;
    timer->bg = e.CreateObject("bg")->AddComponent<hb::Image>();
    timer->image = e.CreateObject("ring")->AddComponent<hb::Image>();
    timer->text = e.CreateObject("text")->AddComponent<hb::Text>();
    timer->adIcon = e.CreateObject("ad")->AddComponent<hb::Image>();
    return timer;
  }

  // Takes the text that Button returned; the button component sits on that text's parent.
  static bool On(hb::Text* t) { return t->object()->parent()->GetComponent<hb::Button>()->enabled(); }
  static bool FaceShown(hb::Text* t) {
    for (int i = 0; i < 3; ++i)
      if (!t->object()->parent()->child(i)->activeSelf()) return false;
    return true;
  }
};

TEST_F(BoostsAndAdBreaksTest, BoostButtonsShowTheTimeLeftAndSwitchOffWhileRunning) {
  Make();
  Frames(1);
  gm->speedBoostTime = 61;
  gm->incomeBoostTime = -12;  // as a record with a spent boost leaves it
  ui->UpdateBoostButton();
  EXPECT_EQ(speedText->text, "01:01");
  EXPECT_FALSE(On(speedText));
  EXPECT_FALSE(FaceShown(speedText));
  EXPECT_TRUE(speedText->object()->activeSelf());  // the time itself stays
  EXPECT_EQ(incomeText->text, "3m");
  EXPECT_TRUE(On(incomeText));
  EXPECT_TRUE(FaceShown(incomeText));
  gm->speedBoostTime = 0;
  ui->UpdateBoostButton();
  EXPECT_EQ(speedText->text, "3m");
  EXPECT_TRUE(On(speedText));
  EXPECT_TRUE(FaceShown(speedText));
}

TEST_F(BoostsAndAdBreaksTest, BoostButtonWatchesARewardedAdForItsBoost) {
  Make();
  hb::SceneObject* notices = e.CreateObject("Notices");
  auto* boosts = e.CreateObject("Boosts")->AddComponent<BoostButtons>();
  boosts->noAdNotice = hb::Template("Notice", [](hb::SceneObject&) {});
  boosts->noticeParent = notices;
  Frames(1);
  boosts->PressSpeed();  // no ad yet: only the notice
  EXPECT_EQ(notices->childCount(), 1);
  EXPECT_EQ(gm->speedBoostTime, 0);
  Seconds(1);
  boosts->PressIncome();
  Frames(2);
  EXPECT_NEAR(gm->incomeBoostTime, 150, 0.05f);
  EXPECT_EQ(gm->incomeBoost, 2);
  // The two frames have already taken a little off the 150 s, and the text drops the fraction: 149
  // s reads 02:29.
  EXPECT_EQ(incomeText->text, "02:29");
  EXPECT_FALSE(On(incomeText));
  EXPECT_EQ(boosts->incomeBought, 1);
}

TEST_F(BoostsAndAdBreaksTest, AdBreakCountsDownFiveAndShowsTheAdAtTwoMinutes) {
  Make();
  std::vector<std::pair<double, std::string>> shown;
  // Stops just short of 115 s, where 120 - 5 puts the start of the visible countdown.
  Run(114.9);
  EXPECT_FALSE(ui->adBreak->activeSelf());
  EXPECT_EQ(house->stats.interstitialShown, 0);
  // 332 frames, about 5.19 s, carry the clock from 114.91 to 120.09, just past the ad at 120.
  for (int i = 0; i < int(5.2 / kStep); ++i) {
    e.Frame(kStep);
    // Stores a text only when it differs from the last one, so each second gives one entry with
    // the time it first appeared.
    if (ui->adBreak->activeSelf() && (shown.empty() || shown.back().second != ui->timerText->text))
      shown.push_back({hb::Time::time(), ui->timerText->text});
    // The size limit keeps the ad from being recorded again on every later frame.
    if (house->stats.interstitialShown == 1 && shown.size() < 6) shown.push_back({hb::Time::time(), "ad"});
  }
  ASSERT_EQ(shown.size(), 6u);
  const char* expected[] = {"5", "4", "3", "2", "1", "ad"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(shown[i].second, expected[i]);
    EXPECT_NEAR(shown[i].first, 115 + double(i), 0.05) << expected[i];
  }
  EXPECT_FALSE(ui->adBreak->activeSelf());
  EXPECT_EQ(ui->countdownTime, 120);
}

TEST_F(BoostsAndAdBreaksTest, AdBreakWithoutAnAdIsSkippedAndTriedAgainLater) {
  hb::ads::HouseAds::SetModeOverride(hb::ads::HouseAdsMode::NoFill);
  Make();
  std::vector<double> skips;
  int hook = hb::Log::AddHook([&](hb::LogLevel, std::string_view t) {
    if (t == "Interstitial not ready, skipping this ad break.") skips.push_back(hb::Time::time());
  });
  bool panelSeen = false;
  for (int i = 0; i < int(240 / kStep); ++i) {
    e.Frame(kStep);
    panelSeen = panelSeen || ui->adBreak->activeSelf();
  }
  hb::Log::RemoveHook(hook);
  // A skipped break starts the count again from 120, so the next attempt comes another 115 s later
  // and two fit into 240 s.
  ASSERT_EQ(skips.size(), 2u);
  EXPECT_NEAR(skips[0], 115, 0.05);
  EXPECT_NEAR(skips[1], 230, 0.05);
  EXPECT_FALSE(panelSeen);
  // Without any ad service, the same.
  e.DestroyImmediate(ads->object());
  // Drops the two skips logged above, so the count below sees only the new one.
  logLines.clear();
  // One second takes the count from 6 to 5, the point where an ad is looked for.
  ui->countdownTime = 6;
  Run(1.1);
  EXPECT_EQ(CountLines("Interstitial not ready, skipping this ad break."), 1);
}

TEST_F(BoostsAndAdBreaksTest, OnClickInterStartsThePlayCountdown) {
  Make();
  InactiveTimer* timer = Countdown(45, true);
  Frames(1);
  gm->totalPlayTime = 61;
  gm->interTimer = 44;
  gm->playTimer = 3;
  ui->OnClickInter();
  EXPECT_EQ(gm->playTimer, 3);
  // One below the threshold of 45 changed nothing; reaching it is enough.
  gm->interTimer = 45;
  ui->OnClickInter();
  // 45 - 5, which leaves exactly the five visible seconds.
  EXPECT_EQ(gm->playTimer, 40);
  Frames(1);
  EXPECT_TRUE(timer->bg->object()->activeSelf());
  EXPECT_EQ(timer->text->text, "5");
}

TEST_F(BoostsAndAdBreaksTest, IdleCountdownRunsOutAfterThirtySecondsAndATouchHidesIt) {
  Make(false);
  InactiveTimer* timer = Countdown(30, false);
  Frames(1);
  gm->totalPlayTime = 61;
  gm->interTimer = 16;
  // Ends just under 25 s of idle time, five seconds before the threshold of 30.
  Run(24.9);
  EXPECT_FALSE(timer->bg->object()->activeSelf());
  Run(0.2);
  EXPECT_TRUE(timer->bg->object()->activeSelf());
  EXPECT_EQ(timer->text->text, "5");
  Run(2);
  // About 27.1 s idle leaves 2.9 s, and the text rounds up to 3.
  EXPECT_EQ(timer->text->text, "3");
  // A touch resets the idle time and hides the countdown.
  auto& input = e.System<hb::Input>();
  input.InjectPointerDown({100, 100});
  Frames(2);
  input.InjectPointerUp({100, 100});
  Frames(1);
  EXPECT_FALSE(timer->bg->object()->activeSelf());
  // Left alone: 25 s later it runs to 0 and resets the timers.
  Run(25.5);
  EXPECT_TRUE(timer->bg->object()->activeSelf());
  // Brings the idle time to about 29.9 s, so the last second still shows.
  Run(4.4);
  EXPECT_TRUE(timer->bg->object()->activeSelf());
  EXPECT_EQ(timer->text->text, "1");
  Run(0.2);
  EXPECT_FALSE(timer->bg->object()->activeSelf());
  // Running out sets both timers back to 0; the small margin covers the frames since then.
  EXPECT_LT(gm->inactiveTimer, 0.2f);
  EXPECT_LT(gm->interTimer, 0.2f);
  EXPECT_EQ(timer->image->fillAmount, 1);
}

}  // namespace
