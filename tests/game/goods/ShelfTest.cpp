#include "GoodsFixture.h"
#include "game/goods/SaveLists.h"
#include "game/goods/shelfNumbers.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace goods_test {
namespace {

using ShelfTest = GoodsFixture;

TEST_F(ShelfTest, PileShowsTheSmallerOfCountAndSlotsWithinTheFrame) {
  Stack* pile = MakePile(world::kEgg, 9, 6);
  Frames(1);
  EXPECT_EQ(Shown(pile->pos), 6);
  pile->currentQuantity -= 5;
  Frames(1);
  EXPECT_EQ(Shown(pile->pos), 4);
  // display copies have no rotation in the world
  EXPECT_EQ(pile->pos[0]->child(0)->transform.rotation(), hb::Quat::Identity());
}

TEST_F(ShelfTest, PileWithDestroySetGoesAwayWhenEmpty) {
  Stack* pile = MakePile(world::kEgg, 1, 2);
  pile->destroy = true;
  hb::Ref<hb::SceneObject> obj(pile->object());
  Frames(2);
  EXPECT_TRUE(obj);
  pile->currentQuantity = 0;
  Frames(1);
  EXPECT_FALSE(obj);
}

TEST_F(ShelfTest, PileFindsTheShelfOfItsProduct) {
  Stack* pile = MakePile(world::kMilk, 3, 2);
  Frames(2);
  EXPECT_FALSE(pile->shelfFound);
  MakeShelf(world::kCorn, 0, 2);
  Shelf* milk = MakeShelf(world::kMilk, 0, 2);
  Frames(1);
  EXPECT_TRUE(pile->shelfFound);
  EXPECT_EQ(pile->shelf.get(), milk);
  EXPECT_EQ(pile->shelves.size(), 2u);
}

TEST_F(ShelfTest, ShelfDisplaySpreadsAtOneSlotPerStep) {
  Shelf* shelf = MakeShelf(world::kCorn, 0, 6);
  Frames(2);
  EXPECT_EQ(Shown(shelf->pos), 0);
  shelf->currentQuantity = 3;
  Frames(1);
  EXPECT_EQ(Shown(shelf->pos), 1);
  Frames(3);
  EXPECT_EQ(Shown(shelf->pos), 2);
  Frames(3);  // the third about 0.1 s after the first
  EXPECT_EQ(Shown(shelf->pos), 3);
  Seconds(0.5);
  EXPECT_EQ(Shown(shelf->pos), 3);
  shelf->currentQuantity = 9;  // more than the slots
  Seconds(0.5);
  EXPECT_EQ(Shown(shelf->pos), 6);
  shelf->currentQuantity = 2;
  Frames(1);
  EXPECT_EQ(Shown(shelf->pos), 5);  // the first surplus slot goes off first
  EXPECT_FALSE(shelf->pos[2]->child(0)->activeSelf());
  Seconds(0.5);
  EXPECT_EQ(Shown(shelf->pos), 2);
}

// A stocked shelf shows a new item on the next frame, not after the display
// has walked up again from slot 0 at a step per slot.
TEST_F(ShelfTest, AnItemAddedToAStockedShelfShowsAtOnce) {
  Shelf* shelf = MakeShelf(world::kCorn, 8, 10);
  Seconds(1);
  ASSERT_EQ(Shown(shelf->pos), 8);
  shelf->currentQuantity = 9;
  Frames(2);
  EXPECT_EQ(Shown(shelf->pos), 9);
  EXPECT_TRUE(shelf->pos[8]->child(0)->activeSelf());
}

TEST_F(ShelfTest, ADisplayOvertakenByASwitchOffStillSettlesOnTheCount) {
  Shelf* shelf = MakeShelf(world::kCorn, 0, 6);
  Frames(2);
  shelf->currentQuantity = 5;
  Seconds(0.12);  // slots 0, 1 and 2 are on; the switch-on waits at slot 3
  ASSERT_EQ(Shown(shelf->pos), 3);
  shelf->currentQuantity = 2;  // a customer takes three...
  Frames(1);                   // ...slot 2 goes dark behind the switch-on
  shelf->currentQuantity = 5;  // and the stock comes straight back
  Seconds(1);
  EXPECT_EQ(Shown(shelf->pos), 5);
  EXPECT_TRUE(shelf->pos[2]->child(0)->activeSelf());
  EXPECT_FALSE(shelf->pos[5]->child(0)->activeSelf());
  EXPECT_EQ(shelf->routineCount(), 0u);
}

// A shelf switched off while its display runs must start afresh when it is
// switched on again, or its display stays dark for good.
TEST_F(ShelfTest, AShelfSwitchedOffMidDisplayShowsItsStockWhenBack) {
  Shelf* shelf = MakeShelf(world::kCorn, 0, 6);
  Frames(2);
  shelf->currentQuantity = 6;
  Frames(4);
  ASSERT_LT(Shown(shelf->pos), 6);
  shelf->object()->SetActive(false);
  Frames(2);
  shelf->object()->SetActive(true);
  Seconds(1);
  EXPECT_EQ(Shown(shelf->pos), 6);
}

TEST_F(ShelfTest, PausedShelvesKeepTheirDisplayRoutinesBounded) {
  Shelf* a = MakeShelf(world::kCorn, 2, 6);
  Shelf* b = MakeShelf(world::kTomato, 4, 6);
  Frames(3);
  hb::Time::SetTimeScale(0);
  size_t most = 0;
  for (int i = 0; i < 36000; ++i) {        // ten minutes of frames
    if (i == 100) a->currentQuantity = 5;  // counts change while paused, too
    if (i == 200) b->currentQuantity = 1;
    e.Frame(1.0 / 60.0);
    most = std::max(most, a->routineCount() + b->routineCount());
  }
  EXPECT_LE(most, 4u);
  hb::Time::SetTimeScale(1);
  Seconds(1);
  EXPECT_EQ(Shown(a->pos), 5);
  EXPECT_EQ(Shown(b->pos), 1);
  EXPECT_EQ(a->routineCount() + b->routineCount(), 0u);
}

class RestoreTest : public GoodsFixture {
 protected:
  GameManager* gm = nullptr;
  void SetUp() override {
    GoodsFixture::SetUp();
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* dm = e.CreateObject("DataManager")->AddComponent<DataManager>();
    GameData d;
    d.productNumbers = {5, 0, 12};
    d.stackNumbers = {7, 3};
    dm->gameData = d;
  }
};

TEST_F(RestoreTest, ShelvesAndPilesTakeTheirEntryByProductId) {
  Shelf* s[4];
  for (int id = 1; id <= 4; ++id) s[id - 1] = MakeShelf(id, 9, 2);
  Stack* corn = MakePile(world::kCorn, 1, 2);
  Stack* egg = MakePile(world::kEgg, 4, 2);  // the list has no third entry
  Frames(2);
  EXPECT_EQ(s[0]->currentQuantity, 5);
  EXPECT_EQ(s[1]->currentQuantity, 0);
  EXPECT_EQ(s[2]->currentQuantity, 12);
  EXPECT_EQ(s[3]->currentQuantity, 0);
  EXPECT_EQ(corn->currentQuantity, 7);
  EXPECT_EQ(egg->currentQuantity, 0);
  EXPECT_TRUE(s[0]->load && corn->load);
}

// A count near the int range would overflow the first landing; no play gets
// near the bound, so a count above it is a damaged record.
TEST_F(RestoreTest, AWildStockIsBoundedAndTheRecordKept) {
  hb::SettingsStore::Get().OpenInMemory();
  GameData d;
  d.productNumbers = {2147483647};
  d.stackNumbers = {2147483646};
  hb::SettingsStore::Get().SetString("GameData", d.ToJson());
  DataManager::instance->gameData = DataManager::instance->LoadGameData();
  Shelf* s = MakeShelf(1, 9, 2);
  Stack* pile = MakePile(world::kCorn, 1, 2);
  Frames(2);
  EXPECT_EQ(s->currentQuantity, kMaxRestoredStock);
  EXPECT_EQ(pile->currentQuantity, kMaxRestoredStock);
  EXPECT_FALSE(hb::SettingsStore::Get().GetString("GameData.damaged").empty());
  hb::SettingsStore::Get().OpenInMemory();
}

TEST_F(RestoreTest, AShelfSwitchedOnAfterTheWindowKeepsItsSceneCount) {
  Shelf* late = MakeShelf(world::kCorn, 4, 2);
  late->object()->SetActive(false);
  Seconds(4);
  ASSERT_GE(gm->playTime, 3.0f);
  late->object()->SetActive(true);
  Frames(2);
  EXPECT_TRUE(late->load);
  EXPECT_EQ(late->currentQuantity, 4);
}

TEST_F(ShelfTest, WithoutARecordAShelfKeepsItsSceneCount) {
  e.CreateObject("GameManager")->AddComponent<GameManager>();
  e.CreateObject("DataManager")->AddComponent<DataManager>()->gameData.reset();
  Shelf* shelf = MakeShelf(world::kCorn, 4, 6);
  Frames(1);
  EXPECT_TRUE(shelf->load);
  EXPECT_EQ(shelf->currentQuantity, 4);
}

TEST_F(ShelfTest, DropPlaceClosesGapsAndSettlesItems) {
  hb::SceneObject* o = e.CreateObject("Tray");
  MatPlace* mp = MakeMatPlace(o, 4);
  hb::SceneObject* a = hb::Instantiate(world::GoodsById(world::kCorn)->itemTemplate, mp->pos[1].get());
  hb::SceneObject* b = hb::Instantiate(world::GoodsById(world::kCorn)->itemTemplate, mp->pos[3].get());
  b->transform.localPosition = {0.3f, 0.2f, 0};
  mp->UpdateMat();
  EXPECT_EQ(a->parent(), mp->pos[0].get());
  EXPECT_EQ(b->parent(), mp->pos[1].get());
  EXPECT_LT(b->transform.localPosition.Length(), 1e-4f);
}

TEST_F(ShelfTest, StockLabelReadsXAndTheCount) {
  Shelf* shelf = MakeShelf(world::kCorn, 12, 6);
  hb::SceneObject* lo = e.CreateObject("Label");
  auto* label = lo->AddComponent<hb::WorldText>();
  auto* numbers = lo->AddComponent<shelfNumbers>();
  numbers->text = label;
  numbers->shelf = shelf;
  Frames(1);
  EXPECT_EQ(label->text, "x12");
}

TEST_F(ShelfTest, SaveListsReportEveryActiveShelfAndPile) {
  MakeShelf(world::kTomato, 3, 2);
  MakeShelf(world::kCorn, 8, 2);
  MakePile(world::kCorn, 5, 2);
  Frames(1);
  std::vector<SaveEntry> shelves, piles;
  ASSERT_TRUE(DataManager::sources.shelves && DataManager::sources.stacks);
  DataManager::sources.shelves(shelves);
  DataManager::sources.stacks(piles);
  EXPECT_EQ(GameData::BuildIdTable(shelves), (std::vector<int32_t>{8, 3}));
  EXPECT_EQ(GameData::BuildIdTable(piles), (std::vector<int32_t>{5}));
}

}  // namespace
}  // namespace goods_test
