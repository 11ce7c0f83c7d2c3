// Writing the save record: its form, the per-product lists, when it is
// written, damaged records, and the progress reset.
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "CoreFixture.h"
#include "game/core/ResetGameManager.h"
#include "game/rewards/FlightIcon.h"

using namespace core_test;

namespace {

// Runs a live DataManager and GameManager for one frame, changes the game's fields, triggers a
// save and compares the text under "GameData" with the live state. The record is applied on the
// first frame, so a test that needs one in place must store it before calling Start(). Some tests
// open a second hb::Engine to stand for a restart: it reads the same SettingsStore, which outlives
// either engine. The GameDataTest cases check the record type on its own, without a scene.
class SaveTest : public CoreFixture {
protected:
  DataManager *dm = nullptr;
  GameManager *gm = nullptr;
  // Creates the data manager, then a game manager with the given number of unlock entries, and
  // runs one frame. That frame matters: until it has run, a pause or quit writes nothing, so a
  // test that skipped it would see no saves.
  void Start(int entries = 2) {
    dm = MakeDataManager();
    gm = MakeGameManager(entries);
    Frames(1);
  }
  static hb::SettingsStore &Store() { return hb::SettingsStore::Get(); }
  // Parses the store's text anew on each call, so a check sees the latest save rather than a
  // cached record. A missing key and unreadable text both give an empty optional.
  std::optional<GameData> Stored() const {
    return GameData::FromJson(Store().GetString("GameData"));
  }
};

TEST(GameDataTest, MembersAreWrittenInOrderAndReadBackByName) {
  GameData r;
  r.money = 30.000002f;
  r.timeQuit = "2026-12-23T01:36:00Z";
  r.shopUnlocked = {0, 1};
  r.status = {-1, 3};
  const std::string text = r.ToJson();
  // ordered_json keeps the members in the order of the text. Plain nlohmann::json sorts its keys,
  // which would hide a change in the written order.
  auto j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto &[k, v] : j.items())
    keys.push_back(k);
  const std::vector<std::string> expected = {"money",
                                             "unlockMoney",
                                             "timeQuit",
                                             "shopUnlocked",
                                             "videoAdShopUnlocked",
                                             "currentUnlocked",
                                             "level",
                                             "exp",
                                             "freeSpinTime",
                                             "speedTime",
                                             "incomeTime",
                                             "firstRolled",
                                             "totalPlayTime",
                                             "productNumbers",
                                             "stackNumbers",
                                             "levels",
                                             "status"};
  EXPECT_EQ(keys, expected);
  // Money must be written with the shortest digits that identify the float. Widened to double
  // first, the same value would print as 30.000001907348633. The trailing comma in the pattern
  // pins the end of the number.
  EXPECT_NE(text.find("\"money\":30.000002,"), std::string::npos) << text;
  EXPECT_TRUE(j["firstRolled"].is_boolean());
  EXPECT_TRUE(j["level"].is_number_integer());

  // Members out of order and an unknown "extra" must not disturb reading, because lookup goes by
  // name.
  auto back = GameData::FromJson(
      R"({"status":[-1,3],"level":7,"money":30.000002,"extra":1})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->money, 30.000002f);
  EXPECT_EQ(back->level, 7);
  EXPECT_EQ(back->status, (std::vector<int32_t>{-1, 3}));
  EXPECT_EQ(back->currentUnlocked, 0); // missing members keep their defaults
}

TEST(GameDataTest, BadEntriesAreIgnoredWithoutShiftingProducts) {
  // Two kinds of list are read differently. In shopUnlocked the elements are indices, so a bad one
  // is dropped: -1, 1.5 and "x" go, while 3.0 counts as the integer 3. In productNumbers the
  // position is the product, so -2 and 7.5 become 0 and the last 3 stays with product 4. The
  // status list drops "x" but keeps its -1.
  auto r = GameData::FromJson(
      R"({"shopUnlocked":[0,-1,1.5,"x",2,3.0],"productNumbers":[5,-2,7.5,3],"currentUnlocked":"two",
          "money":"lots","levels":{"a":1},"status":[-1,"x",4],"exp":1e39,"level":4294967297})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->shopUnlocked, (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(r->productNumbers, (std::vector<int32_t>{5, 0, 0, 3}));
  EXPECT_EQ(r->currentUnlocked, 0);
  EXPECT_EQ(r->money, 0);
  EXPECT_EQ(r->exp, 0);   // beyond the float range
  EXPECT_EQ(r->level, 1); // beyond the int range
  EXPECT_TRUE(r->levels.empty());
  EXPECT_EQ(r->status, (std::vector<int32_t>{-1, 4}));
  // The root must be a JSON object. Well-formed JSON of another type, such as [1,2], 42 or null,
  // is refused just like broken text.
  for (const char *bad : {"", "{", "[1,2]", "42", "\"GameData\"", "null"})
    EXPECT_FALSE(GameData::FromJson(bad)) << bad;
}

// Values a record can hold but play cannot produce are brought back into range,
// and the reader says the record was changed.
TEST(GameDataTest, ValuesOutsidePlayAreClamped) {
  struct Case {
    const char *json;
    // Picks the member under test and returns it as a float, so that integer members, float
    // members and even a list's length fit in one table.
    std::function<float(const GameData &)> field;
    float expected;
    bool adjusted;
  };
  // The lower limits differ: level stops at 1, money and exp at -1, the clocks at 0. Money of -0.5
  // therefore passes unchanged and is not reported, while an incomeTime of -0.01 is raised to 0
  // and is. A member of the wrong type or a dropped list element also counts as an adjustment,
  // even though no number was clamped.
  const Case cases[] = {
      {R"({"level":2147483647})",
       [](const GameData &r) { return float(r.level); },
       float(GameData::kMaxLevel), true},
      {R"({"level":1000000000})",
       [](const GameData &r) { return float(r.level); },
       float(GameData::kMaxLevel), true},
      {R"({"level":-5})", [](const GameData &r) { return float(r.level); }, 1,
       true},
      {R"({"level":300})", [](const GameData &r) { return float(r.level); },
       300, false},
      {R"({"money":-1e30})", [](const GameData &r) { return r.money; }, -1,
       true},
      {R"({"money":-0.5})", [](const GameData &r) { return r.money; }, -0.5f,
       false},
      {R"({"exp":-2147483648})", [](const GameData &r) { return r.exp; }, -1,
       true},
      {R"({"freeSpinTime":-3})",
       [](const GameData &r) { return r.freeSpinTime; }, 0, true},
      {R"({"speedTime":-1e30})", [](const GameData &r) { return r.speedTime; },
       0, true},
      {R"({"incomeTime":-0.01})",
       [](const GameData &r) { return r.incomeTime; }, 0, true},
      {R"({"totalPlayTime":-2147483648})",
       [](const GameData &r) { return r.totalPlayTime; }, 0, true},
      {R"({"totalPlayTime":3600})",
       [](const GameData &r) { return r.totalPlayTime; }, 3600, false},
      {R"({"money":"243"})", [](const GameData &r) { return r.money; }, 0,
       true},
      {R"({"shopUnlocked":[0,"x"]})",
       [](const GameData &r) { return float(r.shopUnlocked.size()); }, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.json);
    // Starts as the opposite of the expected answer, so a reader that leaves the flag unwritten
    // fails both the true and the false cases.
    bool adjusted = !c.adjusted;
    auto r = GameData::FromJson(c.json, &adjusted);
    ASSERT_TRUE(r);
    EXPECT_EQ(c.field(*r), c.expected);
    EXPECT_EQ(adjusted, c.adjusted);
  }
}

TEST(GameDataTest, IdTablesKeepEveryProductAtItsPosition) {
  struct Case {
    // Pairs of product id and value, in whatever order the scene's objects report them.
    std::vector<SaveEntry> entries;
    std::vector<int32_t> table;
  };
  // The table is as long as the highest id, and id n goes to index n - 1. For {3,7} and {1,5} that
  // means three slots: 5 at index 0, 7 at index 2, and index 1 stays 0. Ids below 1 have no slot
  // and are left out.
  const Case cases[] = {
      {{{1, 5}, {2, 0}, {3, 7}},
       {5, 0, 7}},                   // ids without gaps: the plain sorted list
      {{{3, 7}, {1, 5}}, {5, 0, 7}}, // a gap: product 2 has no active object
      {{{2, 4}, {2, 9}, {1, 1}},
       {1, 4}},                // a duplicate: the first object counts
      {{{0, 3}, {-1, 2}}, {}}, // no product ids at all
      {{}, {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GameData::BuildIdTable(c.entries), c.table);
  // The inverse lookup: id 3 reads index 2, which is 7. Id 4 lies past the end and id 0 would be
  // index -1, and both must give 0 instead of reading outside the list.
  const std::vector<int32_t> saved = {5, 0, 7};
  EXPECT_EQ(GameData::ValueFor(saved, 1), 5);
  EXPECT_EQ(GameData::ValueFor(saved, 3), 7);
  EXPECT_EQ(GameData::ValueFor(saved, 4), 0); // a longer goods list restores 0
  EXPECT_EQ(GameData::ValueFor(saved, 0), 0);
}

TEST(GameDataTest, TimeQuitIsIsoUtcAndTheOldUsFormStillReads) {
  EXPECT_EQ(GameData::FormatTimeQuit(kNow), "2026-12-23T01:36:00Z");
  EXPECT_EQ(GameData::FormatTimeQuit(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(GameData::ParseTimeQuit("2026-12-23T01:36:00Z"), kNow);
  // The offset is subtracted: 03:36 at +02:00 is 01:36 UTC, the same moment as kNow.
  EXPECT_EQ(GameData::ParseTimeQuit("2026-12-23T03:36:00+02:00"), kNow);
  EXPECT_EQ(GameData::ParseTimeQuit("2026-12-23T01:36:00.5Z"), kNow + 0.5);
  EXPECT_EQ(GameData::ParseTimeQuit(GameData::FormatTimeQuit(kNow + 12345)),
            kNow + 12345);
  {
    // The old form carries no zone and is read as local time, so the zone has to be fixed for the
    // expected seconds to hold on any machine.
    ScopedTimeZone utc("UTC");
    EXPECT_EQ(GameData::ParseTimeQuit("12/17/2024 5:19:36 PM"), 1734455976.0);
    // Pins two readings at once: 12 AM is hour 0, not 12, and the month comes first, so this is 2
    // January and not 1 February.
    EXPECT_EQ(GameData::ParseTimeQuit("1/2/2025 12:00:00 AM"), 1735776000.0);
  }
  {
    // Old records hold local time: read in the zone's winter and summer
    // offsets.
    ScopedTimeZone eastern("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(GameData::ParseTimeQuit("12/17/2024 5:19:36 PM"),
              1734473976.0); // 22:19:36Z
    EXPECT_EQ(GameData::ParseTimeQuit("7/1/2025 12:00:00 PM"),
              1751385600.0); // 16:00:00Z
    // The new form does not depend on the zone.
    EXPECT_EQ(GameData::ParseTimeQuit("2026-12-23T01:36:00Z"), kNow);
  }
  // The ISO form needs the "T" and a zone, and the date must exist, so 30 February fails. The US
  // form needs a month up to 12 and its AM or PM.
  for (const char *bad :
       {"", "soon", "2026-12-23 01:36:00", "2026-02-30T00:00:00Z",
        "2026-12-23T01:36:00", "13/17/2024 5:19:36 PM", "12/17/2024 17:19:36",
        "17.12.2024 17:19:36"})
    EXPECT_FALSE(GameData::ParseTimeQuit(bad)) << bad;
}

TEST_F(SaveTest, SnapshotOfTheLiveState) {
  Start(3);
  gm->money = 123.25f;
  gm->level = 3;
  gm->currentExp = 12;
  gm->currentUnlocked = 1;
  gm->shopUnlocked = {0};
  gm->videoAdShopUnlocked = {2};
  gm->freeSpinTimer = 480;
  gm->incomeBoostTime = 90;
  gm->speedBoostTime = 10;
  gm->firstRolled = true;
  // The sources are callbacks that append to a list, standing in here for the shelves, stacks,
  // lines and plots of a real scene.
  DataManager::sources.shelves = [](std::vector<SaveEntry> &out) {
    out.insert(out.end(), {{1, 5}, {2, 0}, {3, 7}});
  };
  // Reported out of order and without product 2: the snapshot must sort them by id into {6, 0, 2}.
  DataManager::sources.stacks = [](std::vector<SaveEntry> &out) {
    out.insert(out.end(), {{3, 2}, {1, 6}});
  };
  DataManager::sources.lines = [](std::vector<SaveEntry> &out) {
    out.push_back({2, 1});
  };
  // Ready plots are a plain list of ids, not a table: repeats are kept, and the record's status
  // puts -1 in front, giving {-1, 1, 1, 4}.
  DataManager::sources.readyPlots = [](std::vector<int32_t> &out) {
    out.insert(out.end(), {1, 1, 4});
  };
  hb::SceneObject *pad1 = Pad(gm->unlockOrder[1]);
  // Answers 40 for the pad of entry 1 alone. Since currentUnlocked is 1, an unlockMoney of 40
  // proves that the snapshot asked about the pad on offer and not another.
  DataManager::sources.padRemain = [pad1](hb::SceneObject *pad) {
    return pad == pad1 ? 40.0f : -1.0f;
  };

  GameData r = dm->Snapshot();
  EXPECT_EQ(r.money, 123.25f);
  EXPECT_EQ(r.unlockMoney, 40);
  EXPECT_EQ(r.timeQuit, "2026-12-23T01:36:00Z");
  EXPECT_EQ(r.shopUnlocked, (std::vector<int32_t>{0}));
  EXPECT_EQ(r.videoAdShopUnlocked, (std::vector<int32_t>{2}));
  EXPECT_EQ(r.currentUnlocked, 1);
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(r.exp, 12);
  EXPECT_EQ(r.freeSpinTime, 480);
  EXPECT_EQ(r.incomeTime, 90);
  EXPECT_EQ(r.speedTime, 10);
  EXPECT_TRUE(r.firstRolled);
  EXPECT_EQ(r.productNumbers, (std::vector<int32_t>{5, 0, 7}));
  EXPECT_EQ(r.stackNumbers, (std::vector<int32_t>{6, 0, 2}));
  EXPECT_EQ(r.levels, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(r.status, (std::vector<int32_t>{-1, 1, 1, 4}));

  // With three entries, index 3 is one past the end, so the snapshot must check the index before
  // it looks up a pad.
  gm->currentUnlocked = 3; // past the last entry: nothing is owed
  EXPECT_EQ(dm->Snapshot().unlockMoney, 0);
}

TEST_F(SaveTest, RoundTripThroughTheStoreRestoresTheGame) {
  Start(3);
  gm->money = 987.5f;
  gm->level = 5;
  gm->currentExp = 200;
  gm->currentUnlocked = 2;
  gm->shopUnlocked = {0, 1};
  gm->incomeBoostTime = 120;
  // Product 2 has no shelf here. Its slot must still be written as 0, or product 3 would get its
  // amount back as product 2.
  DataManager::sources.shelves = [](std::vector<SaveEntry> &out) {
    out.insert(out.end(), {{1, 5}, {3, 7}});
  };
  e.SendAppQuit();
  ASSERT_TRUE(Stored());
  EXPECT_EQ(Stored()->productNumbers, (std::vector<int32_t>{5, 0, 7}));

  hb::Engine next;
  // An hour passes between the two runs, yet the income boost is expected to come back at 120,
  // since boosts stand still while the game is closed.
  now += 3600;
  next.CreateObject("dm")->AddComponent<DataManager>();
  auto *gm2 = next.CreateObject("gm")->AddComponent<GameManager>();
  for (int i = 0; i < 3; ++i) {
    hb::SceneObject *entry = next.CreateObject("U");
    next.CreateObject("c", entry)->SetTag("Area");
    next.CreateObject("p", entry)->SetTag("Unlock");
    gm2->unlockOrder.emplace_back(entry);
  }
  // The record is already parsed before the first frame, as soon as the new DataManager exists.
  // The first one started without a record, so this also shows that instance now refers to the new
  // component.
  ASSERT_TRUE(DataManager::instance->gameData);
  EXPECT_EQ(
      GameData::ValueFor(DataManager::instance->gameData->productNumbers, 3),
      7);
  EXPECT_EQ(
      GameData::ValueFor(DataManager::instance->gameData->productNumbers, 2),
      0);
  next.Frame(1.0 / 60);
  EXPECT_EQ(gm2->money, 987.5f);
  EXPECT_EQ(gm2->level, 5);
  EXPECT_EQ(gm2->currentExp, 200);
  EXPECT_EQ(gm2->currentUnlocked, 2);
  EXPECT_NEAR(gm2->incomeBoostTime, 120, 0.02);
  // Children keep their order of creation: child 0 is the content, open for entry 1, and child 1
  // is the pad, on offer for entry 2.
  EXPECT_TRUE(gm2->unlockOrder[1]->child(0)->activeSelf());
  EXPECT_TRUE(gm2->unlockOrder[2]->child(1)->activeSelf());
}

TEST_F(SaveTest, SavedOnPauseQuitEveryTenSecondsAndOnRequest) {
  StoreRecord(GameData{}); // not a new game: no early first save
  Start();
  // Reads -1 when no record is stored, which tells "nothing was saved" apart from a save with
  // money 0.
  auto saves = [&] { return Stored() ? Stored()->money : -1.0f; };
  gm->money = 1;
  Store().DeleteKey("GameData");
  e.SendAppPause(false); // resuming saves nothing
  EXPECT_EQ(saves(), -1);
  e.SendAppPause(true); // also what the window sends on focus loss
  EXPECT_EQ(saves(), 1);
  gm->money = 2;
  e.SendAppQuit();
  EXPECT_EQ(saves(), 2);
  gm->money = 3;
  EXPECT_TRUE(DataManager::SaveNow());
  EXPECT_EQ(saves(), 3);
  gm->money = 4;
  // Stays just under the ten-second interval; the extra second then crosses it. The later 10 s
  // bring the total to about 20.5 s, past the second interval.
  e.RunFor(9.5, 0.1);
  EXPECT_EQ(saves(), 3);
  e.RunFor(1, 0.1);
  EXPECT_EQ(saves(), 4);
  gm->money = 5;
  e.RunFor(10, 0.1);
  EXPECT_EQ(saves(), 5);
}

// A kill in the first interval of a new game must not lose the game.
TEST_F(SaveTest, ANewGameIsSavedASecondAfterItStarts) {
  Start();
  // The first frame alone must not write a record; the first save comes after kFirstSaveDelay.
  EXPECT_FALSE(Store().HasKey("GameData"));
  gm->money = 6;
  e.RunFor(DataManager::kFirstSaveDelay + 0.1, 0.1);
  ASSERT_TRUE(Stored());
  EXPECT_EQ(Stored()->money, 6);
}

// Whenever loading changes the record, the next save overwrites it: the
// original is kept beside, in the store and as a file.
TEST_F(SaveTest, ARecordChangedOnLoadingIsKeptBeside) {
  struct Case {
    const char *name;
    std::function<void()> store;
    std::string kept; // empty: nothing is changed, nothing kept
  };
  const std::string clean = GameData{}.ToJson();
  const Case cases[] = {
      {"money written as text",
       [] { Store().SetString("GameData", R"({"money":"243","level":3})"); },
       R"({"money":"243","level":3})"},
      {"negative money",
       [] { Store().SetString("GameData", R"({"money":-1e30,"level":3})"); },
       R"({"money":-1e30,"level":3})"},
      {"a record stored as a number", [] { Store().SetInt("GameData", 5); },
       "5"},
      {"a clean record", [&] { Store().SetString("GameData", clean); }, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    hb::Engine local;
    // The process id keeps test processes running side by side out of each other's directory. A
    // real directory is needed because the copy kept as a file cannot be seen with the in-memory
    // store.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hb-kept-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Store().Open(dir.string()));
    // The record has to be in the store before the DataManager is added below, because that
    // component reads it on creation.
    c.store();
    local.CreateObject("dm")->AddComponent<DataManager>();
    local.CreateObject("gm")
        ->AddComponent<GameManager>()
        ->unlockOrder.emplace_back(local.CreateObject("U"));
    local.Frame(1.0 / 60);
    EXPECT_EQ(Store().GetString("GameData.damaged"), c.kept);
    std::vector<std::string> files;
    for (auto &f : std::filesystem::directory_iterator(dir)) {
      // rfind with position 0 matches only at the start of the name, so this skips other files
      // that the store keeps in the directory.
      if (f.path().filename().string().rfind("GameData.damaged-", 0) != 0)
        continue;
      std::ifstream in(f.path());
      files.emplace_back(std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(files, c.kept.empty() ? std::vector<std::string>{}
                                    : std::vector<std::string>{c.kept});
    local.SendAppQuit(); // the save that overwrites the record
    EXPECT_EQ(Store().GetString("GameData.damaged"), c.kept);
    // The store is switched back to memory first, so that it no longer works on the directory
    // about to be deleted.
    Store().OpenInMemory();
    std::filesystem::remove_all(dir);
  }
}

// Clocks run a frame below 0, and the free spin's goes far below 0 with the
// time away: a record saved then must load as it was, not as damaged.
TEST_F(SaveTest, SpentClocksAreSavedAsZeroAndLoadUnchanged) {
  Start(2);
  gm->freeSpinTimer = -1.36f;
  gm->speedBoostTime = -1.f / 60;
  gm->incomeBoostTime = -1e-4f;
  e.SendAppQuit();
  // Starts true, so the reader itself must report an unchanged record. If a save wrote even -1e-4
  // as it stands, loading would raise it to 0, report a change and treat a normal record as
  // damaged.
  bool adjusted = true;
  auto r = GameData::FromJson(Store().GetString("GameData"), &adjusted);
  ASSERT_TRUE(r);
  EXPECT_FALSE(adjusted);
  EXPECT_EQ(r->freeSpinTime, 0);
  EXPECT_EQ(r->speedTime, 0);
  EXPECT_EQ(r->incomeTime, 0);
}

// Every member a record lacks is named in the log, so a short record is not
// taken silently.
TEST_F(SaveTest, MissingMembersAreLogged) {
  Store().SetString("GameData", R"({"money":12,"level":2})");
  Start();
  EXPECT_EQ(gm->money, 12);
  for (const char *key : {"exp", "timeQuit", "shopUnlocked", "currentUnlocked",
                          "totalPlayTime", "status"}) {
    bool logged = false;
    for (auto &l : logLines)
      logged |= l.find(std::string("\"") + key + "\" is missing") !=
                std::string::npos;
    EXPECT_TRUE(logged) << key;
  }
  // A missing timeQuit is reported twice: once as missing, and once because the default left in
  // its place cannot be read as a time.
  bool timeLogged = false;
  for (auto &l : logLines)
    timeLogged |=
        l.find("\"timeQuit\" \"\" cannot be read") != std::string::npos;
  EXPECT_TRUE(timeLogged);
}

// Rewards are credited as their icons land, after the level-up routine has
// ended: the landing of the last icon in the air saves.
TEST_F(SaveTest, TheLandingOfTheLastRewardIconSaves) {
  // With a record in place this is not a new game, so the early first save cannot be mistaken for
  // one caused by an icon.
  StoreRecord(GameData{});
  Start();
  // Both icons must exist before either lands. An icon counts as in the air from the moment it is
  // added, with no frame needed; with b added later, landing a would already save.
  auto* a = e.CreateObject("icon a")->AddComponent<FlightIcon>();
  auto* b = e.CreateObject("icon b")->AddComponent<FlightIcon>();
  gm->money = 40;
  a->Land();
  EXPECT_EQ(Stored()->money, 0);  // one still in the air
  gm->money = 70;
  b->Land();
  EXPECT_EQ(Stored()->money, 70);
}

TEST_F(SaveTest, NothingIsSavedBeforeTheRecordIsApplied) {
  GameData r;
  r.money = 777;
  StoreRecord(r);
  MakeDataManager();
  MakeGameManager(1);
  e.SendAppPause(
      true); // before the first frame: the scene still holds its start values
  // The live money had not yet been loaded at the pause. A save at that point would have replaced
  // 777 with the scene's start value, and the frame below would then have loaded that.
  EXPECT_EQ(Stored()->money, 777);
  Frames(1);
  EXPECT_EQ(GameManager::instance->money, 777);
}

TEST_F(SaveTest, UnreadableRecordIsKeptAndANewGameStarts) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("hb-damaged-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(Store().Open(dir.string()));
  // Cut off in the middle, as an interrupted write would leave it. Nothing is salvaged from such
  // text: money starts at 0, not 12.
  Store().SetString("GameData", "{\"money\": 12,");
  Start();
  EXPECT_FALSE(dm->gameData);
  EXPECT_EQ(gm->money, 0);
  EXPECT_EQ(Store().GetString("GameData.damaged"), "{\"money\": 12,");
  bool logged = false;
  for (auto &l : logLines)
    logged |= l.find("unreadable") != std::string::npos;
  EXPECT_TRUE(logged);
  int files = 0;
  for (auto &f : std::filesystem::directory_iterator(dir)) {
    if (f.path().filename().string().rfind("GameData.damaged-", 0) != 0)
      continue;
    ++files;
    std::ifstream in(f.path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "{\"money\": 12,");
  }
  EXPECT_EQ(files, 1);
  // An ordinary save now replaces the main record, while the damaged text under its own key must
  // survive it.
  gm->money = 5;
  e.SendAppQuit();
  EXPECT_EQ(Stored()->money, 5);
  EXPECT_EQ(Store().GetString("GameData.damaged"), "{\"money\": 12,");
  Store().OpenInMemory();
  std::filesystem::remove_all(dir);
}

TEST_F(SaveTest, ResetDoublesTheMultiplierAndIsNotUndoneByASave) {
  // The reset moves on to the boot scene, so an empty one is registered for it to load.
  e.AddSceneToBuild({"splash", {[] {}}});
  struct Case {
    bool present;
    int stored, expected;
  };
  // The stored value is doubled and capped at 1048576, which is 2 to the power 20: 600000 would
  // give 1200000 and stops at the cap. A missing, zero or negative value counts as 1 and gives 2.
  for (const Case &c : {Case{true, 2, 4}, Case{false, 0, 2}, Case{true, 0, 2},
                        Case{true, -3, 2}, Case{true, 600000, 1048576},
                        Case{true, 1048576, 1048576}}) {
    Store().OpenInMemory();
    if (c.present)
      Store().SetInt("MultiplierRef", c.stored);
    Store().SetString("GameData", GameData{}.ToJson());
    Store().SetFloat("music", 0);
    // Added after the multiplier is stored, because creating this component writes a 1 when the
    // key is missing.
    auto *reset = e.CreateObject("reset")->AddComponent<ResetGameManager>();
    Start();
    gm->money = 50;
    reset->ResetGameProgress();
    EXPECT_EQ(Store().GetInt("MultiplierRef"), c.expected)
        << "stored " << c.stored;
    e.SendAppQuit(); // quitting right after the reset
    // One key is left, the multiplier. The record and the music setting are gone, and the quit has
    // not written the 50 money back; SaveNow likewise refuses until the scene is replaced.
    EXPECT_EQ(Store().size(), 1u);
    EXPECT_FALSE(DataManager::SaveNow());
    Frames(1); // the boot scene replaces this one
  }
}

TEST_F(SaveTest, MultiplierIsCreatedOnceBeforeAnyPad) {
  // Adding the component is enough to create the key, without a frame. The second one finds 8 and
  // must leave it, or each start would throw away the multiplier earned by resets.
  e.CreateObject("r1")->AddComponent<ResetGameManager>();
  EXPECT_EQ(Store().GetInt("MultiplierRef"), 1);
  Store().SetInt("MultiplierRef", 8);
  e.CreateObject("r2")->AddComponent<ResetGameManager>();
  EXPECT_EQ(Store().GetInt("MultiplierRef"), 8);
}

} // namespace
