// Applying the save record on the first frame: scalars, time away, which
// areas are open, and the guards against records from other builds.
#include <cmath>

#include "CoreFixture.h"

using namespace core_test;

namespace {

class LoadGameTest : public CoreFixture {
protected:
  GameManager *Load(const GameData &r, int entries, int adEntries = 0) {
    StoreRecord(r);
    MakeDataManager();
    GameManager *gm = MakeGameManager(entries, adEntries);
    Frames(1);
    return gm;
  }
  // "1" active, "0" inactive, per entry: entry / content / pad.
  static std::string State(hb::SceneObject *entry) {
    auto b = [](hb::SceneObject *o) { return o->activeSelf() ? '1' : '0'; };
    return std::string{b(entry), b(Content(entry)), b(Pad(entry))};
  }
};

TEST_F(LoadGameTest, ScalarsAndUnlockedAreas) {
  GameData r;
  r.money = 512.5f;
  r.level = 4;
  r.exp = 77;
  r.currentUnlocked = 3;
  r.shopUnlocked = {0, 1, 2};
  r.incomeTime = 120;
  r.speedTime = 33;
  r.totalPlayTime = 999;
  r.firstRolled = true;
  r.timeQuit = GameData::FormatTimeQuit(now - 86400); // a day ago
  GameManager *gm = Load(r, 5);
  EXPECT_TRUE(gm->load);
  EXPECT_EQ(gm->money, 512.5f);
  EXPECT_EQ(gm->level, 4);
  EXPECT_FLOAT_EQ(gm->maxExp, 219.69998f);
  EXPECT_NEAR(gm->currentExp, 77, 1e-3);
  EXPECT_EQ(gm->currentUnlocked, 3);
  EXPECT_EQ(gm->shopUnlocked, (std::vector<int32_t>{0, 1, 2}));
  // Boosts do not run down while the game is closed (one frame ran since).
  EXPECT_NEAR(gm->incomeBoostTime, 120, 0.02);
  EXPECT_NEAR(gm->speedBoostTime, 33, 0.02);
  EXPECT_NEAR(gm->totalPlayTime, 999, 0.02);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(State(gm->unlockOrder[i]), "110") << "entry " << i;
  EXPECT_EQ(State(gm->unlockOrder[3]), "101");
  EXPECT_EQ(State(gm->unlockOrder[4]), "001");
  EXPECT_FALSE(Content(gm->unlockOrder[4])->activeSelf());
  EXPECT_EQ(gm->focusPosition, Pad(gm->unlockOrder[3])->transform.position());
}

TEST_F(LoadGameTest, AdEntriesFollowTheRecordAndTheLastIsLeftAlone) {
  GameData r;
  r.videoAdShopUnlocked = {1};
  StoreRecord(r);
  MakeDataManager();
  GameManager *gm = MakeGameManager(1, 4);
  hb::SceneObject *last = gm->videoAdUnlockOrder[3];
  Content(last)->SetActive(false); // whatever the scene gave it stays
  gm->videoAdUnlockOrder[0]->SetActive(false);
  Frames(1);
  EXPECT_EQ(State(gm->videoAdUnlockOrder[0]), "101");
  EXPECT_EQ(State(gm->videoAdUnlockOrder[1]), "110");
  EXPECT_EQ(State(gm->videoAdUnlockOrder[2]), "101");
  EXPECT_EQ(State(last), "101");
}

TEST_F(LoadGameTest, FirstWheelMoneyIsToppedUpOnlyAtTheFirstPad) {
  struct Case {
    int32_t currentUnlocked;
    bool firstRolled;
    float money, expected;
  };
  for (const Case &c : {Case{0, true, 40, 150}, Case{1, true, 40, 40},
                        Case{0, false, 40, 40}, Case{0, true, 200, 200}}) {
    hb::Engine local;
    hb::SettingsStore::Get().OpenInMemory();
    GameData r;
    r.currentUnlocked = c.currentUnlocked;
    r.firstRolled = c.firstRolled;
    r.money = c.money;
    StoreRecord(r);
    local.CreateObject("dm")->AddComponent<DataManager>();
    auto *gm = local.CreateObject("gm")->AddComponent<GameManager>();
    for (int i = 0; i < 3; ++i) {
      hb::SceneObject *entry = local.CreateObject("U");
      local.CreateObject("content", entry);
      local.CreateObject("pad", entry);
      gm->unlockOrder.emplace_back(entry);
    }
    local.Frame(1.0 / 60);
    EXPECT_EQ(gm->money, c.expected) << "currentUnlocked " << c.currentUnlocked
                                     << " firstRolled " << c.firstRolled;
  }
}

TEST_F(LoadGameTest, TimeAwayShortensTheFreeSpinWait) {
  struct Case {
    double awaySeconds;
    float expected;
  };
  // 250 s later, 700 s later, and a clock set back by 100 s.
  for (const Case &c : {Case{250, 350}, Case{700, -100}, Case{-100, 700}}) {
    hb::Engine local;
    hb::SettingsStore::Get().OpenInMemory();
    GameData r;
    r.freeSpinTime = 600;
    r.timeQuit = GameData::FormatTimeQuit(kNow);
    StoreRecord(r);
    now = kNow + c.awaySeconds;
    local.CreateObject("dm")->AddComponent<DataManager>();
    auto *gm = local.CreateObject("gm")->AddComponent<GameManager>();
    gm->unlockOrder.emplace_back(local.CreateObject("U"));
    local.Frame(1.0 / 60);
    // One frame of the countdown ran after the record was applied (while
    // positive).
    EXPECT_NEAR(gm->freeSpinTimer, c.expected, 0.02f)
        << "away " << c.awaySeconds;
  }
}

TEST_F(LoadGameTest, TimeQuitInTheOldUsFormAndUnreadableText) {
  ScopedTimeZone utc("UTC");
  GameData r;
  r.freeSpinTime = 600;
  r.timeQuit = "12/17/2024 5:19:36 PM"; // 2024-12-17T17:19:36Z
  now = 1734455976.0 + 100;
  GameManager *gm = Load(r, 1);
  EXPECT_NEAR(gm->freeSpinTimer, 500, 0.05f);

  hb::Engine local;
  hb::SettingsStore::Get().OpenInMemory();
  r.timeQuit = "yesterday-ish";
  StoreRecord(r);
  local.CreateObject("dm")->AddComponent<DataManager>();
  auto *gm2 = local.CreateObject("gm")->AddComponent<GameManager>();
  gm2->unlockOrder.emplace_back(local.CreateObject("U"));
  local.Frame(1.0 / 60);
  EXPECT_LT(gm2->freeSpinTimer,
            -6.0e10f); // counts from the earliest date: free spin at once
}

// The last pad of the unlock order stays at its index once opened; the record
// says it was opened, so it is not offered (and paid) again after a restart.
TEST_F(LoadGameTest, AnOpenedLastEntryIsNotOfferedAgain) {
  GameData r;
  r.currentUnlocked = 2;
  r.shopUnlocked = {0, 1, 2};
  GameManager *gm = Load(r, 3);
  EXPECT_EQ(State(gm->unlockOrder[2]), "110");
  EXPECT_EQ(gm->focusPosition, hb::Vec3{}); // nothing offered
  EXPECT_EQ(gm->shopUnlocked.size(), 3u);

  hb::Engine local;
  hb::SettingsStore::Get().OpenInMemory();
  r.shopUnlocked = {0, 1};
  StoreRecord(r);
  local.CreateObject("dm")->AddComponent<DataManager>();
  auto *gm2 = local.CreateObject("gm")->AddComponent<GameManager>();
  for (int i = 0; i < 3; ++i) {
    hb::SceneObject *entry = local.CreateObject("U" + std::to_string(i));
    local.CreateObject("content", entry)->SetTag("Area");
    local.CreateObject("pad", entry)->SetTag("Unlock");
    gm2->unlockOrder.emplace_back(entry);
  }
  local.Frame(1.0 / 60);
  EXPECT_EQ(State(gm2->unlockOrder[2]), "101"); // still on offer
}

// Only the last entry stays at its index once opened. An earlier entry the
// record lists as opened (a save taken between the pad's opening and the move
// to the next, or a record from a build with a shorter order) is open, and the
// next entry is offered; otherwise no pad would be offered anywhere, for good.
TEST_F(LoadGameTest, AnOpenedEntryThatIsNotTheLastOffersTheNext) {
  struct Case {
    const char *name;
    int32_t current;
    std::vector<int32_t> opened;
    int entries;
    int32_t offered;
  };
  const Case cases[] = {
      {"saved before the move on", 2, {0, 1, 2}, 5, 3},
      {"a record of a shorter order", 2, {0, 1, 2}, 3 + 2, 3},
      {"two steps behind", 1, {0, 1, 2}, 5, 3},
      {"the first entry", 0, {0}, 2, 1},
      {"not opened", 2, {0, 1}, 5, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    hb::Engine local;
    hb::SettingsStore::Get().OpenInMemory();
    GameData r;
    r.currentUnlocked = c.current;
    r.shopUnlocked = c.opened;
    StoreRecord(r);
    local.CreateObject("dm")->AddComponent<DataManager>();
    auto *gm = local.CreateObject("gm")->AddComponent<GameManager>();
    for (int i = 0; i < c.entries; ++i) {
      hb::SceneObject *entry = local.CreateObject("U" + std::to_string(i));
      local.CreateObject("content", entry)->SetTag("Area");
      hb::SceneObject *pad = local.CreateObject("pad", entry);
      pad->SetTag("Unlock");
      pad->transform.localPosition = {float(i + 1), 0, 0};
      gm->unlockOrder.emplace_back(entry);
    }
    local.Frame(1.0 / 60);
    EXPECT_EQ(gm->currentUnlocked, c.offered);
    for (int i = 0; i < c.entries; ++i) {
      const char *expected = i < c.offered    ? "110"
                             : i == c.offered ? "101"
                                              : "001";
      EXPECT_EQ(State(gm->unlockOrder[size_t(i)]), expected) << "entry " << i;
    }
    EXPECT_EQ(gm->focusPosition,
              Pad(gm->unlockOrder[size_t(c.offered)])->transform.position());
  }
}

// A level no play reaches must not overflow the progression formulas.
TEST_F(LoadGameTest, AHugeLevelKeepsEveryFormulaFinite) {
  for (int32_t level : {2147483647, 1000000000, GameData::kMaxLevel}) {
    SCOPED_TRACE(level);
    hb::Engine local;
    hb::SettingsStore::Get().OpenInMemory();
    GameData r;
    r.level = level;
    StoreRecord(r);
    local.CreateObject("dm")->AddComponent<DataManager>();
    auto *gm = local.CreateObject("gm")->AddComponent<GameManager>();
    gm->unlockOrder.emplace_back(local.CreateObject("U"));
    local.Frame(1.0 / 60);
    EXPECT_EQ(gm->level, GameData::kMaxLevel);
    EXPECT_TRUE(std::isfinite(gm->maxExp));
    EXPECT_TRUE(std::isfinite(gm->reward));
    EXPECT_TRUE(std::isfinite(gm->maxExp * 1.3f / 10.0f));
    EXPECT_GT(gm->maxCart, 0);
  }
}

TEST_F(LoadGameTest, IndicesFromTheRecordAreClamped) {
  GameData r;
  r.currentUnlocked = 99; // a record from a build with more entries
  GameManager *gm = Load(r, 3);
  EXPECT_EQ(gm->currentUnlocked, 2);
  EXPECT_EQ(State(gm->unlockOrder[0]), "110");
  EXPECT_EQ(State(gm->unlockOrder[1]), "110");
  EXPECT_EQ(State(gm->unlockOrder[2]), "101");

  hb::Engine local;
  hb::SettingsStore::Get().OpenInMemory();
  r.currentUnlocked = -4;
  r.level = 0;
  StoreRecord(r);
  local.CreateObject("dm")->AddComponent<DataManager>();
  auto *gm2 = local.CreateObject("gm")->AddComponent<GameManager>();
  gm2->unlockOrder.emplace_back(local.CreateObject("U"));
  local.Frame(1.0 / 60);
  EXPECT_EQ(gm2->currentUnlocked, 0);
  EXPECT_EQ(gm2->level, 1);
  EXPECT_FLOAT_EQ(gm2->maxExp, 100);
}

TEST_F(LoadGameTest, NewGameHidesLaterEntriesAndKeepsAdPadsOnOffer) {
  MakeDataManager();
  GameManager *gm = MakeGameManager(3, 3);
  gm->firstRolled = true;
  GameManager::padUnlockByRewardAd = [gm](hb::SceneObject *pad) {
    return pad == Pad(gm->videoAdUnlockOrder[1]);
  };
  Frames(1);
  EXPECT_FALSE(gm->firstRolled);
  EXPECT_EQ(State(gm->unlockOrder[0]),
            "101"); // the first pad keeps its scene state
  EXPECT_EQ(State(gm->unlockOrder[1]), "001");
  EXPECT_EQ(State(gm->unlockOrder[2]), "001");
  EXPECT_EQ(State(gm->videoAdUnlockOrder[0]), "001");
  EXPECT_EQ(State(gm->videoAdUnlockOrder[1]), "101");
  EXPECT_EQ(State(gm->videoAdUnlockOrder[2]),
            "111"); // the last entry is not touched
  EXPECT_TRUE(gm->load);
}

} // namespace
