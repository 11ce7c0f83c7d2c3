#include <cmath>

#include "CoreFixture.h"
#include "game/shell/SoundManager.h"
#include "platform/audio/AudioSystem.h"

using namespace core_test;

namespace {

struct Owner : hb::Component {};

class GameManagerTest : public CoreFixture {
 protected:
  GameManager* gm = nullptr;
  void SetUp() override {
    CoreFixture::SetUp();
    MakeDataManager();
    gm = MakeGameManager(1);
    Frames(1);  // start-up and the (empty) record
  }
};

TEST_F(GameManagerTest, ProgressionTable) {
  struct Row {
    int32_t level;
    float maxExp, reward;
    int shown, capacity;
  };
  const Row rows[] = {{1, 100, 30.000002f, 100, 10}, {2, 130, 39, 130, 11},          {3, 169, 50.7f, 169, 12},
                      {4, 219.7f, 65.91f, 220, 13},  {5, 285.61f, 85.683f, 286, 14}, {10, 1060.45f, 318.13f, 1061, 19}};
  for (const Row& r : rows) {
    gm->level = r.level;
    gm->UpdateStats();
    EXPECT_NEAR(gm->maxExp, r.maxExp, 0.01f) << "level " << r.level;
    EXPECT_EQ(int(std::ceil(gm->maxExp)), r.shown) << "level " << r.level;
    EXPECT_NEAR(gm->reward, r.reward, 0.01f) << "level " << r.level;
    EXPECT_EQ(gm->maxCart, r.capacity) << "level " << r.level;
  }
  // Single precision: 100 × 0.3 is 30.000002, announced as +31.
  gm->level = 1;
  gm->UpdateStats();
  EXPECT_EQ(gm->reward, 30.000002f);
  EXPECT_EQ(int(std::ceil(gm->reward)), 31);
  gm->level = 4;
  gm->UpdateStats();
  EXPECT_FLOAT_EQ(gm->maxExp, 219.69998f);
  gm->level = 45;
  gm->UpdateStats();
  EXPECT_EQ(gm->maxCart, 40);  // the cap of the formula; the frame rule lifts it
}

TEST_F(GameManagerTest, CapacityWithAndWithoutTheCar) {
  struct Case {
    int32_t level;
    bool car;
    int32_t capacity;
  };
  const Case cases[] = {{20, false, 29}, {20, true, 40},  {21, false, 30},
                        {21, true, 80},  {35, false, 44}, {35, true, 80}};
  for (const Case& c : cases) {
    gm->level = c.level;
    gm->truckTime = c.car ? 100 : -100;
    Frames(1);
    EXPECT_EQ(gm->maxCart, c.capacity) << "level " << c.level << (c.car ? " with" : " without") << " the car";
  }
}

TEST_F(GameManagerTest, LevelUpWaitsForTheThresholdAndHoldsTheBarFull) {
  auto& audio = e.System<hb::AudioSystem>();
  auto* sm = e.CreateObject("Sound")->AddComponent<SoundManager>();
  sm->sound = e.CreateObject("fx")->AddComponent<hb::AudioSource>();
  for (int i = 0; i < 13; ++i) {
    auto c = std::make_shared<hb::AudioClip>();
    c->name = "slot" + std::to_string(i);
    c->samples.assign(4410, 0.1f);
    sm->sounds.push_back(c);
  }
  gm->currentExp = 99.9f;
  Frames(1);
  EXPECT_TRUE(levelUps.empty());
  EXPECT_TRUE(gm->gainExp);

  gm->currentExp = 100;
  Frames(1);
  ASSERT_EQ(levelUps.size(), 1u);
  EXPECT_EQ(levelUps[0].oldCart, 10);
  EXPECT_EQ(levelUps[0].newCart, 11);
  EXPECT_EQ(levelUps[0].reward, 30.000002f);
  EXPECT_FLOAT_EQ(levelUps[0].bonusExp, 13.0f);
  EXPECT_FALSE(gm->gainExp);
  ASSERT_FALSE(audio.silent()->played.empty());
  EXPECT_EQ(audio.silent()->played.back().clip, "slot2");

  // The popup clears draggable; the bar stays full whatever lands meanwhile.
  gm->draggable = false;
  gm->currentExp = 40;
  Frames(3);
  EXPECT_EQ(levelUps.size(), 1u);
  EXPECT_EQ(gm->currentExp, gm->maxExp);
  // Without the popup's flag the announcement repeats every frame.
  gm->draggable = true;
  Frames(2);
  EXPECT_EQ(levelUps.size(), 3u);
}

TEST_F(GameManagerTest, FreeRewardPaysOnceInFiveRoundsThenRaisesTheEnvironment) {
  for (int i = 0; i < 10; ++i) {
    gm->NatureEnv.emplace_back(e.CreateObject("N" + std::to_string(i)));
    gm->NatureEnv.back()->SetActive(false);
  }
  hb::SceneObject* player = e.CreateObject("player");
  player->SetTag("Player");
  gm->currentExp = 100;
  Frames(1);
  gm->draggable = false;  // the popup is up
  const float reward = levelUps.at(0).reward, bonus = gm->maxExp * 1.3f / 10.0f;

  auto* popup = e.CreateObject("popup")->AddComponent<Owner>();
  popup->StartRoutine(gm->GiveLevelUpReward(reward, bonus, false));
  // At once: the level rises, the bar empties, the first round flies.
  EXPECT_TRUE(gm->gainExp);
  EXPECT_EQ(gm->level, 2);
  EXPECT_FLOAT_EQ(gm->maxExp, 130);
  EXPECT_FLOAT_EQ(gm->reward, 39);
  EXPECT_EQ(gm->currentExp, 0);
  EXPECT_EQ(moneyFlights.size(), 1u);
  EXPECT_EQ(expFlights.size(), 1u);
  EXPECT_EQ(moneyFlights[0].start, &player->transform);
  Frames(4);
  EXPECT_EQ(moneyFlights.size(), 5u);
  EXPECT_EQ(expFlights.size(), 5u);
  EXPECT_FALSE(gm->NatureEnv[0]->activeSelf());
  Frames(3);
  EXPECT_EQ(moneyFlights.size(), 5u);
  float money = 0, exp = 0;
  for (auto& f : moneyFlights) money += f.amount;
  for (auto& f : expFlights) {
    exp += f.amount;
    EXPECT_FLOAT_EQ(f.amount, 2.6f);
  }
  EXPECT_NEAR(money, 30.000002f, 1e-4f);
  EXPECT_NEAR(exp, 13.0f, 1e-4f);
  EXPECT_TRUE(gm->NatureEnv[0]->activeSelf());
  EXPECT_TRUE(gm->NatureEnv[1]->activeSelf());
  EXPECT_FALSE(gm->NatureEnv[2]->activeSelf());
  // Taking the reward saves the new level at once.
  auto saved = GameData::FromJson(hb::SettingsStore::Get().GetString("GameData"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->level, 2);
}

TEST_F(GameManagerTest, AdRewardPaysThreeTimesInFifteenRounds) {
  auto* popup = e.CreateObject("popup")->AddComponent<Owner>();
  const float reward = gm->reward;
  popup->StartRoutine(gm->GiveLevelUpReward(reward, 13.0f, true));
  Frames(4);
  EXPECT_EQ(moneyFlights.size(), 5u);
  Frames(10);
  EXPECT_EQ(moneyFlights.size(), 15u);
  EXPECT_EQ(expFlights.size(), 5u);
  Frames(5);
  EXPECT_EQ(moneyFlights.size(), 15u);
  float money = 0;
  for (auto& f : moneyFlights) {
    EXPECT_EQ(f.amount, 30.000002f / 5);
    money += f.amount;
  }
  EXPECT_NEAR(money, 3 * 30.000002f, 1e-3f);
  EXPECT_EQ(moneyFlights[0].start, nullptr);  // no player in this scene
}

// The popup may hide itself as soon as the reward is chosen, which ends the
// routine it started: the level has risen and must be in the record already.
TEST_F(GameManagerTest, TheNewLevelIsSavedEvenWhenThePopupClosesAtOnce) {
  auto* popup = e.CreateObject("popup")->AddComponent<Owner>();
  gm->money = 77;
  popup->StartRoutine(gm->GiveLevelUpReward(gm->reward, 13.0f, true));
  popup->object()->SetActive(false);
  Frames(20);
  EXPECT_EQ(moneyFlights.size(), 1u);  // only the round of the first frame flew
  EXPECT_EQ(gm->level, 2);
  auto saved = GameData::FromJson(hb::SettingsStore::Get().GetString("GameData"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->level, 2);
  EXPECT_EQ(saved->exp, 0);
  EXPECT_EQ(saved->money, 77);
}

// The level is saved when the reward is chosen; what the reward pays must be
// saved too once it is paid, or quitting after the flights loses it for good.
TEST_F(GameManagerTest, TheRewardIsSavedOnceItHasBeenPaidOut) {
  GameManager::moneyEffect = [this](float a, hb::Transform*) { gm->money += a; };  // icons land at once
  auto* popup = e.CreateObject("popup")->AddComponent<Owner>();
  gm->money = 10;
  popup->StartRoutine(gm->GiveLevelUpReward(30, 13.0f, true));
  Frames(20);
  EXPECT_NEAR(gm->money, 100, 1e-3);
  auto saved = GameData::FromJson(hb::SettingsStore::Get().GetString("GameData"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->level, 2);
  EXPECT_NEAR(saved->money, 100, 1e-3);
}

// Float sums of frame steps drift after hours and stop at 2^19 s; the clocks
// must keep counting at the frame rate wherever they stand.
TEST_F(GameManagerTest, PlayClocksKeepCountingAfterManyHours) {
  gm->totalPlayTime = 524288;  // 145 hours
  gm->playTime = 36000;        // ten hours in one run
  gm->interTimer = 36000;
  Frames(600);  // ten seconds
  EXPECT_NEAR(gm->totalPlayTime, 524298, 0.07);
  EXPECT_NEAR(gm->playTime, 36010, 0.005);
  EXPECT_NEAR(gm->interTimer, 36010, 0.005);
  // A part that sets a clock is followed from there.
  gm->interTimer = 0;
  Frames(60);
  EXPECT_NEAR(gm->interTimer, 1, 1e-4);
}

TEST_F(GameManagerTest, HeldPointerKeepsTheIdleTimerAtZeroAndItCapsAt30) {
  gm->totalPlayTime = 61;
  gm->interTimer = 16;
  auto& input = hb::Input::Get();
  input.InjectPointerDown({10, 10});
  Frames(120);
  EXPECT_EQ(gm->inactiveTimer, 0);
  EXPECT_GT(gm->playTimer, 1.9f);
  input.InjectPointerUp({10, 10});
  Frames(40 * 10, 0.1);
  EXPECT_EQ(gm->inactiveTimer, 30);
  EXPECT_GT(gm->playTimer, 41.0f);  // never capped here
}

TEST_F(GameManagerTest, IdleTimersWaitForSixtySecondsOfPlayAndForDraggable) {
  gm->totalPlayTime = 0;
  Frames(50 * 10, 0.1);  // 50 s: total play time still below 60
  EXPECT_EQ(gm->inactiveTimer, 0);
  EXPECT_EQ(gm->playTimer, 0);
  gm->draggable = false;
  Frames(20 * 10, 0.1);
  EXPECT_EQ(gm->playTimer, 0);
  gm->draggable = true;
  Frames(10);
  EXPECT_GT(gm->playTimer, 0);
}

// The idle and play timers also wait until 15 s have passed since the last ad event.
TEST_F(GameManagerTest, IdleTimersWaitFifteenSecondsAfterAnAdEvent) {
  gm->totalPlayTime = 100;
  gm->interTimer = 0;  // an ad event just now
  Frames(14 * 10, 0.1);
  EXPECT_EQ(gm->inactiveTimer, 0);
  EXPECT_EQ(gm->playTimer, 0);
  Frames(2 * 10, 0.1);
  EXPECT_GT(gm->inactiveTimer, 0.5f);
  EXPECT_GT(gm->playTimer, 0.5f);
}

TEST_F(GameManagerTest, BoostsSwitchTheMultiplierOnTheFrameTheyRunOut) {
  gm->incomeBoostTime = 150;
  gm->speedBoostTime = 30;
  double elapsed = 0;
  bool speedEnded = false;
  while (gm->incomeBoostTime > 0) {
    const bool speedLeft = gm->speedBoostTime > 0;
    e.Frame(0.1);
    elapsed += 0.1;
    EXPECT_EQ(gm->incomeBoost, 2);
    EXPECT_EQ(gm->speedBoost, speedLeft ? 2 : 1);
    if (!speedLeft) speedEnded = true;
    ASSERT_LT(elapsed, 200);
  }
  EXPECT_TRUE(speedEnded);
  EXPECT_NEAR(elapsed, 150, 0.15);
  e.Frame(0.1);
  EXPECT_EQ(gm->incomeBoost, 1);
  // A timer that has run out is left where it is.
  const float left = gm->incomeBoostTime;
  Frames(10);
  EXPECT_EQ(gm->incomeBoostTime, left);
}

TEST_F(GameManagerTest, CarFuelAndFreeSpinCountDown) {
  gm->truckTime = 1;
  gm->freeSpinTimer = 0.5f;
  Frames(20, 0.1);
  EXPECT_LE(gm->truckTime, 0);
  EXPECT_GT(gm->truckTime, -0.2f);
  EXPECT_LE(gm->freeSpinTimer, 0);
  EXPECT_GT(gm->freeSpinTimer, -0.2f);
  EXPECT_EQ(gm->maxCart, 10);
}

TEST_F(GameManagerTest, EnvironmentFollowsTheLevel) {
  for (int i = 0; i < 10; ++i) {
    gm->NatureEnv.emplace_back(e.CreateObject("N" + std::to_string(i)));
    gm->WarCity.emplace_back(e.CreateObject("W" + std::to_string(i)));
    gm->NatureEnv.back()->SetActive(false);
  }
  auto on = [](const std::vector<hb::Ref<hb::SceneObject>>& v) {
    std::string s;
    for (auto& o : v) s += o->activeSelf() ? '1' : '0';
    return s;
  };
  gm->WarCity[0]->SetActive(false);
  gm->WarCity[3]->SetActive(false);
  gm->level = 1;
  gm->Env_Managment();
  EXPECT_EQ(on(gm->NatureEnv), "0000000000");
  EXPECT_EQ(on(gm->WarCity), "1110111111");  // only W[0] is touched
  gm->level = 5;
  gm->Env_Managment();
  EXPECT_EQ(on(gm->NatureEnv), "1111100000");
  EXPECT_EQ(on(gm->WarCity), "0000011111");
  gm->level = 12;
  gm->Env_Managment();
  EXPECT_EQ(on(gm->NatureEnv), "1111111111");
  EXPECT_EQ(on(gm->WarCity), "0000000000");
}

TEST_F(GameManagerTest, ShopListHoldsActiveShelvesInSceneOrder) {
  hb::SceneObject* a = e.CreateObject("a");
  hb::SceneObject* b = e.CreateObject("b");
  hb::SceneObject* c = e.CreateObject("c");
  for (auto* o : {a, b, c}) o->SetTag("Shelf");
  b->SetActive(false);
  gm->UpdateCurrentShops();
  ASSERT_EQ(gm->shops.size(), 2u);
  EXPECT_EQ(gm->shops[0].get(), a);
  EXPECT_EQ(gm->shops[1].get(), c);
}

TEST_F(GameManagerTest, OfferingAnEntrySetsTheFocusAndAsksTheCameraASecondLater) {
  gm->unlockOrder.clear();
  hb::SceneObject* plain = Entry("plain", true, {1, 0, 2});
  hb::SceneObject* shop = Entry("shop", false, {5, 0, 7});
  shop->SetActive(false);
  gm->unlockOrder = {plain, shop};
  gm->currentUnlocked = 0;
  gm->UpdateUnlocked();
  EXPECT_TRUE(Logged("1 is unlocked"));
  EXPECT_TRUE(Logged("Focus Position: (1.00, 0.00, 2.00)"));
  EXPECT_EQ(gm->focusPosition, (hb::Vec3{1, 0, 2}));
  e.RunFor(1.5);
  EXPECT_TRUE(focused.empty());  // a plain area gets no camera focus

  gm->currentUnlocked = 1;
  gm->UpdateUnlocked();
  EXPECT_TRUE(shop->activeSelf());
  EXPECT_EQ(gm->focusPosition, (hb::Vec3{5, 0, 7}));
  e.RunFor(0.9);
  EXPECT_TRUE(focused.empty());
  e.RunFor(0.2);
  ASSERT_EQ(focused.size(), 1u);
  EXPECT_EQ(focused[0], Pad(shop));

  gm->currentUnlocked = 2;  // past the last entry: nothing is offered
  const hb::Vec3 before = gm->focusPosition;
  gm->UpdateUnlocked();
  EXPECT_EQ(gm->focusPosition, before);
}

TEST_F(GameManagerTest, WithoutAFocusCameraTheDelayedFocusDoesNothing) {
  GameManager::setCameraFocus = nullptr;
  hb::SceneObject* shop = Entry("shop", false);
  gm->unlockOrder = {shop};
  gm->UpdateUnlocked(0);
  e.RunFor(1.5);  // nothing to call, nothing breaks
  EXPECT_TRUE(shop->activeSelf());
}

}  // namespace
