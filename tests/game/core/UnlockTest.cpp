// Unlock pads on small scenes: paying in, opening, the price multiplier,
// minimum levels, ad pads with a fake ad service, and the restore window.
#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "game/core/Unlock.h"
#include "game/player/PlayerControl.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/ui/Slider.h"

using namespace core_test;

namespace {

class UnlockTest : public CoreFixture {
 protected:
  PlayerControl* pc = nullptr;
  int adsShown = 0;
  bool adReady = true;
  std::function<void()> pendingReward;
  std::vector<hb::SceneObject*> hired;

  void SetUp() override {
    CoreFixture::SetUp();
    Unlock::rewardedAdReady = [this] { return adReady; };
    Unlock::showRewardedAd = [this](std::function<void()> done) {
      ++adsShown;
      pendingReward = std::move(done);
    };
    Unlock::startWorker = [this](hb::SceneObject* o) { hired.push_back(o); };
  }
  void TearDown() override {
    Unlock::rewardedAdReady = nullptr;
    Unlock::showRewardedAd = nullptr;
    Unlock::startWorker = nullptr;
    CoreFixture::TearDown();
  }

  // Gives every entry's pad a volume and an Unlock revealing the content.
  static Unlock* MakePad(hb::SceneObject* entry, float price, bool byAd = false) {
    // As in a scene: the pad is created once its values are set.
    hb::ConstructionScope scope(hb::Engine::Get());
    hb::SceneObject* pad = Pad(entry);
    pad->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2}, hb::Vec3{0, 1, 0});
    auto* u = pad->AddComponent<Unlock>();
    u->price = price;
    u->unlock = Content(entry);
    u->unlockByRewardAd = byAd;
    u->exp = 10;
    hb::Engine::Get().CreateObject("Visuals", pad);  // the pad's first child
    return u;
  }

  GameManager* World(std::vector<float> prices, int adPads = 0) {
    GameManager* gm = MakeGameManager(int(prices.size()), adPads);
    for (size_t i = 0; i < prices.size(); ++i) MakePad(gm->unlockOrder[i].get(), prices[i]);
    for (int i = 0; i < adPads; ++i) {
      gm->videoAdUnlockOrder[size_t(i)]->transform.localPosition = {-10.0f * float(i + 1), 0, 0};
      MakePad(gm->videoAdUnlockOrder[size_t(i)].get(), 1, true);
    }
    return gm;
  }

  void MakePlayer(hb::Vec3 at = {0, 0, 50}) {
    hb::SceneObject* p = e.CreateObject("Player");
    p->SetTag("Player");
    p->transform.SetPosition(at);
    p->AddComponent<hb::CharacterMover>();
    p->AddComponent<hb::CapsuleVolume>(0.5f, 2.0f, hb::Vec3{0, 1, 0});
    pc = p->AddComponent<PlayerControl>();
  }
  void PutPlayerOn(hb::SceneObject* o) { pc->object()->transform.SetPosition(o->transform.position()); }
  void PutPlayerAway() { pc->object()->transform.SetPosition({0, 0, 50}); }
  static Unlock* PadOf(hb::SceneObject* entry) { return Pad(entry)->GetComponent<Unlock>(); }
};

// The pay-in: one bill a step, at most what is owed and what the player has.
TEST_F(UnlockTest, PayingInMovesOneBillAStep) {
  struct Case {
    float remain, money;
    std::vector<float> steps;
    float endMoney, endRemain;
    bool opens;
  };
  for (const Case& c : {Case{25, 100, {10, 10, 5}, 75, 0, true}, Case{25, 15, {10, 5}, 0, 10, false},
                        Case{4, 50, {4}, 46, 0, true}, Case{100, 25, {10, 10, 5}, 0, 75, false}}) {
    SCOPED_TRACE("remain " + std::to_string(c.remain) + " money " + std::to_string(c.money));
    GameManager* gm = World({c.remain, 500});
    MakePlayer();
    Frames(3);
    Unlock* u = PadOf(gm->unlockOrder[0].get());
    ASSERT_TRUE(u->load);
    u->remain = c.remain;
    gm->money = c.money;
    PutPlayerOn(u->object());
    std::vector<float> steps;
    float last = u->remain;
    for (int i = 0; i < 600 && u->remain > 0; ++i) {
      Frames(1);
      if (u->remain != last) steps.push_back(last - u->remain);
      last = u->remain;
      if (gm->money <= 0) break;
    }
    Frames(60);
    EXPECT_EQ(steps, c.steps);
    EXPECT_FLOAT_EQ(gm->money, c.endMoney);
    EXPECT_EQ(u->unlocked, c.opens);
    if (!c.opens) {
      EXPECT_FLOAT_EQ(u->remain, c.endRemain);
    }
    EXPECT_EQ(Content(gm->unlockOrder[0].get())->activeSelf(), c.opens);
    e.Destroy(gm->object());
    for (auto& o : gm->unlockOrder) e.Destroy(o.get());
    e.Destroy(pc->object());
    Frames(1);
  }
}

// The next pad can appear right under the player, who pays in at once. Its
// start (the price or what the record still owes) is decided in its first
// update: a bill paid in before that would be written over with the full
// price, and the money would be gone.
TEST_F(UnlockTest, APadThatAppearsUnderThePlayerKeepsEveryBillPaidIn) {
  for (const float money : {100.0f, 5.0f}) {
    SCOPED_TRACE("money " + std::to_string(money));
    GameManager* gm = World({50, 200});
    MakePlayer();
    Frames(200);  // past the restore window: a pad shown now starts at its price
    Unlock* next = PadOf(gm->unlockOrder[1].get());
    ASSERT_FALSE(gm->unlockOrder[1]->activeSelf());
    PutPlayerOn(Pad(gm->unlockOrder[1].get()));
    gm->money = money;
    PadOf(gm->unlockOrder[0].get())->remain = 0;
    Frames(90);
    ASSERT_TRUE(gm->unlockOrder[1]->activeSelf());
    EXPECT_LT(next->remain, 200.0f);  // paying in went on
    EXPECT_FLOAT_EQ(gm->money + (200.0f - next->remain), money);
    e.Destroy(gm->object());
    for (auto& o : gm->unlockOrder) e.Destroy(o.get());
    e.Destroy(pc->object());
    Frames(1);
  }
}

TEST_F(UnlockTest, AFractionBelowOneCountsAsPaidAndOpensTheNextEntry) {
  GameManager* gm = World({50, 80, 150});
  Frames(3);
  Unlock* u = PadOf(gm->unlockOrder[0].get());
  u->remain = 0.6f;
  gm->currentExp = 5;
  Frames(1);
  EXPECT_EQ(u->remain, 0);
  Frames(25);  // the 0.3 s opening
  EXPECT_TRUE(u->unlocked);
  EXPECT_TRUE(Content(gm->unlockOrder[0].get())->activeSelf());
  EXPECT_FALSE(Pad(gm->unlockOrder[0].get())->activeSelf());
  EXPECT_EQ(gm->currentUnlocked, 1);
  EXPECT_EQ(gm->shopUnlocked, (std::vector<int32_t>{0}));
  EXPECT_FLOAT_EQ(gm->currentExp, 15);
  EXPECT_TRUE(gm->unlockOrder[1]->activeSelf());
  EXPECT_TRUE(Logged("0"));
}

TEST_F(UnlockTest, TheMultiplierIsAppliedOnceWhenThePadIsCreated) {
  hb::SettingsStore::Get().SetInt("MultiplierRef", 2);
  GameManager* gm = World({500});
  Frames(3);
  Unlock* u = PadOf(gm->unlockOrder[0].get());
  EXPECT_FLOAT_EQ(u->price, 1000);
  EXPECT_FLOAT_EQ(u->remain, 1000);
  Pad(gm->unlockOrder[0].get())->SetActive(false);
  Pad(gm->unlockOrder[0].get())->SetActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(u->price, 1000);
}

TEST_F(UnlockTest, OpeningTheLastPadLeavesTheIndexOnIt) {
  GameManager* gm = World({50, 80});
  gm->currentUnlocked = 1;
  Frames(3);
  Unlock* u = PadOf(gm->unlockOrder[1].get());
  u->remain = 0;
  Frames(30);
  EXPECT_TRUE(u->unlocked);
  EXPECT_EQ(gm->currentUnlocked, 1);
  EXPECT_EQ(gm->shopUnlocked, (std::vector<int32_t>{1}));
}

// A paid pad starts one opening, not one per frame: paused, a routine per
// frame would pile up, each restarting the unlock sound once time runs again.
TEST_F(UnlockTest, APaidPadStartsOneOpening) {
  GameManager* gm = World({50, 80});
  Frames(3);
  const size_t before = e.routineCount();
  hb::Time::SetTimeScale(0);
  PadOf(gm->unlockOrder[0].get())->remain = 0;
  Frames(30);
  EXPECT_EQ(e.routineCount(), before + 1);
  hb::Time::SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(gm->shopUnlocked, (std::vector<int32_t>{0}));
  EXPECT_EQ(gm->currentUnlocked, 1);
}

TEST_F(UnlockTest, AMinimumLevelPadIsHiddenUntilTheLevelAndThenShown) {
  GameManager* gm = World({50});
  Unlock* u = PadOf(gm->unlockOrder[0].get());
  u->minLevel = 3;
  Frames(3);
  gm->level = 2;
  Frames(2);
  hb::SceneObject* visuals = Pad(gm->unlockOrder[0].get())->child(0);
  EXPECT_FALSE(visuals->activeSelf());
  EXPECT_FALSE(Pad(gm->unlockOrder[0].get())->GetComponent<hb::BoxVolume>()->enabled());
  focused.clear();
  gm->level = 3;
  Frames(1);
  EXPECT_TRUE(visuals->activeSelf());
  EXPECT_TRUE(Pad(gm->unlockOrder[0].get())->GetComponent<hb::BoxVolume>()->enabled());
  EXPECT_EQ(u->minLevel, 0);
  Frames(55);
  EXPECT_TRUE(focused.empty());
  Frames(10);
  ASSERT_EQ(focused.size(), 1u);
  EXPECT_EQ(focused[0], u->object());
}

TEST_F(UnlockTest, AnAdPadOpensAfterAThreeSecondHoldAndTheAd) {
  GameManager* gm = World({50}, 2);
  MakePlayer();
  Frames(3);
  hb::SceneObject* entry = gm->videoAdUnlockOrder[0].get();
  Unlock* u = PadOf(entry);
  auto* slider = e.CreateObject("Slider")->AddComponent<hb::Slider>();
  u->progressSlider = slider;
  slider->object()->SetActive(false);
  Frames(2);
  EXPECT_TRUE(Logged("Rewarded Ad became ready within 15 seconds, unlocking with ad."));

  // 2.9 s and away: no ad, the bar back to empty.
  PutPlayerOn(u->object());
  Frames(1);
  EXPECT_TRUE(u->playerInside);
  EXPECT_TRUE(slider->object()->activeSelf());
  Frames(int(2.9 * 60) - 2);
  EXPECT_GT(slider->value, 0.9f);
  PutPlayerAway();
  Frames(3);
  EXPECT_EQ(adsShown, 0);
  EXPECT_EQ(slider->value, 0);
  EXPECT_FALSE(slider->object()->activeSelf());
  EXPECT_TRUE(u->triggerCheck);

  // Back again: a new 3-second hold shows the ad.
  PutPlayerOn(u->object());
  Frames(3 * 60 + 5);
  EXPECT_EQ(adsShown, 1);
  EXPECT_FALSE(slider->object()->activeSelf());
  // Standing on, nothing more until the player leaves and comes back.
  Frames(4 * 60);
  EXPECT_EQ(adsShown, 1);
  EXPECT_FALSE(u->unlocked);

  ASSERT_TRUE(pendingReward);
  pendingReward();
  Frames(25);
  EXPECT_TRUE(u->unlocked);
  EXPECT_TRUE(Content(entry)->activeSelf());
  EXPECT_FALSE(Pad(entry)->activeSelf());
  EXPECT_EQ(gm->videoAdShopUnlocked, (std::vector<int32_t>{0}));
  EXPECT_TRUE(gm->shopUnlocked.empty());
  EXPECT_EQ(gm->currentUnlocked, 0);
  ASSERT_EQ(hired.size(), 1u);
  EXPECT_EQ(hired[0], Content(entry));
  // The player's money is never touched by an ad pad.
  EXPECT_EQ(gm->money, 0);
}

TEST_F(UnlockTest, AnAdThatIsNeverReadyKeepsTheAdPadHidden) {
  adReady = false;
  GameManager* gm = World({50}, 2);
  hb::SceneObject* pad = Pad(gm->videoAdUnlockOrder[0].get());
  Unlock* u = PadOf(gm->videoAdUnlockOrder[0].get());
  hb::SceneObject* visuals = pad->child(0);
  visuals->SetActive(false);
  auto* box = pad->GetComponent<hb::BoxVolume>();
  box->SetEnabled(false);
  u->visualsToDisable = {visuals};
  u->unlockCollider = box;
  e.RunFor(14.8);
  EXPECT_FALSE(Logged("Rewarded Ad was not ready after 15 seconds."));
  e.RunFor(0.4);
  EXPECT_TRUE(Logged("Rewarded Ad was not ready after 15 seconds."));
  adReady = true;  // the check has given up: the pad stays hidden
  e.RunFor(5);
  EXPECT_FALSE(visuals->activeSelf());
  EXPECT_FALSE(box->enabled());
  // Enabled again, it looks again.
  pad->SetActive(false);
  pad->SetActive(true);
  Frames(1);
  EXPECT_TRUE(visuals->activeSelf());
  EXPECT_TRUE(box->enabled());
}

// What was owed belongs to the pad that was on offer; ad pads never take it.
TEST_F(UnlockTest, TheRecordsUnlockMoneyGoesOnlyToTheOfferedPad) {
  struct Case {
    float owed;
    double startsAt;  // when the offered pad starts
    float expect;
  };
  for (const Case& c : {Case{40, 0, 40}, Case{40, 2, 40}, Case{40, 4, 80}, Case{0, 0, 0}}) {
    SCOPED_TRACE("owed " + std::to_string(c.owed) + " at " + std::to_string(c.startsAt));
    GameData r;
    r.currentUnlocked = 1;
    r.shopUnlocked = {0};
    r.unlockMoney = c.owed;
    r.timeQuit = GameData::FormatTimeQuit(now);
    StoreRecord(r);
    MakeDataManager();
    GameManager* gm = World({50, 80, 150}, 3);
    Unlock* offered = PadOf(gm->unlockOrder[1].get());
    offered->SetEnabled(false);
    e.RunFor(c.startsAt);
    offered->SetEnabled(true);
    e.RunFor(0.1);
    EXPECT_FLOAT_EQ(offered->remain, c.expect);
    // Ad pads start at their price, whatever was owed; with nothing owed they
    // would otherwise open for free, one after the other.
    e.RunFor(1.0);
    for (int i = 0; i < 2; ++i) {
      Unlock* ad = PadOf(gm->videoAdUnlockOrder[size_t(i)].get());
      EXPECT_FLOAT_EQ(ad->remain, 1) << "ad pad " << i;
      EXPECT_FALSE(ad->unlocked) << "ad pad " << i;
    }
    EXPECT_TRUE(gm->videoAdShopUnlocked.empty());
    e.Destroy(gm->object());
    for (auto& o : gm->unlockOrder) e.Destroy(o.get());
    for (auto& o : gm->videoAdUnlockOrder) e.Destroy(o.get());
    e.Destroy(DataManager::instance->object());
    Frames(1);
  }
}

// The record holds the new area as soon as a pad opens, and the next pad at
// its full price (it has not started yet when the save is taken).
TEST_F(UnlockTest, OpeningAPadSavesAtOnce) {
  MakeDataManager();
  GameManager* gm = World({50, 80});
  Frames(3);
  PadOf(gm->unlockOrder[0].get())->remain = 0;
  Frames(25);
  ASSERT_TRUE(hb::SettingsStore::Get().HasKey("GameData"));
  nlohmann::json j = nlohmann::json::parse(hb::SettingsStore::Get().GetString("GameData"));
  EXPECT_EQ(j["currentUnlocked"], 1);
  EXPECT_EQ(j["shopUnlocked"], nlohmann::json::array({0}));
  EXPECT_EQ(j["unlockMoney"], 80.0);
}

}  // namespace
