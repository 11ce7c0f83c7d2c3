// Product lines and the upgrade screen: prices from the product's income,
// the buy button's guard, the checkout's multiple, the tab lists, the locked
// row of an area that is not open, the restore of saved levels, and the
// level gate on scenery.
#include <gtest/gtest.h>

#include <algorithm>

#include "../npc/ShopFixture.h"
#include "game/checkout/Cashier.h"
#include "game/core/DataManager.h"
#include "game/core/DisableAtLevel.h"
#include "game/core/LevelMangament.h"
#include "game/shell/LanguageManager.h"
#include "game/ui/GetUpgradeForTab.h"
#include "game/ui/UpgradeItem.h"
#include "platform/store/SettingsStore.h"
#include "world/Texts.h"

namespace {

class UpgradeTest : public shoptest::ShopFixture {
 protected:
  Goods egg;
  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    ShopFixture::SetUp();
    egg.id = 3;
    egg.income = 10;
    egg.productName = "Egg";
    auto* lm = e.CreateObject("LanguageManager")->AddComponent<LanguageManager>();
    lm->file = world::TextTable();
    lm->language = 1;
  }

  // An area entry holding a product line; its first child is the content.
  // Every area starts hidden; open ones are shown after the first frame, as
  // their pads would.
  LevelMangament* Line(const Goods& g, int32_t type, bool open, bool offered = true) {
    hb::SceneObject* entry = e.CreateObject(g.productName + "Entry");
    hb::SceneObject* content = e.CreateObject(g.productName + "Content", entry);
    content->SetActive(open);
    auto* line = entry->AddComponent<LevelMangament>();
    line->goods = &g;
    line->type = type;
    line->multiple = 1.5f;
    line->titleIndex = world::TextId::ProductTitle(g.id);
    entry->SetActive(offered);
    gm->unlockOrder.push_back(entry);
    // Every entry made so far counts as offered or open: the game manager
    // hides the entries after the one on offer when it applies the start.
    gm->currentUnlocked = int32_t(gm->unlockOrder.size()) - 1;
    if (open) toOpen.push_back(content);
    return line;
  }

  UpgradeItem* Row(LevelMangament* line) {
    hb::SceneObject* row = e.CreateObject("Row");
    auto* item = row->AddComponent<UpgradeItem>();
    item->levelMangament = line;
    item->title = e.CreateObject("Title", row)->AddComponent<hb::Text>();
    item->price = e.CreateObject("Price", row)->AddComponent<hb::Text>();
    item->level = e.CreateObject("Level", row)->AddComponent<hb::Text>();
    item->btnIcon = e.CreateObject("Icon", row)->AddComponent<hb::Image>();
    item->upgradeBtn = e.CreateObject("Buy", row)->AddComponent<hb::Button>();
    item->bg = e.CreateObject("Cover", row);
    item->upgradeBtn->AddListener([item] { item->Upgrade(); });  // as the row template binds it
    return item;
  }

  std::vector<hb::SceneObject*> toOpen;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      e.Frame(1.0 / 60);
      for (hb::SceneObject* c : toOpen) c->SetActive(true);
      toOpen.clear();
    }
  }
};

TEST_F(UpgradeTest, PricesFollowIncomeAndTheButtonGuardsThem) {
  LevelMangament* line = Line(corn, 0, true);
  UpgradeItem* row = Row(line);
  gm->money = 499;
  Frames(2);
  ASSERT_EQ(line->prices, (std::vector<float>{500, 3000}));
  EXPECT_FALSE(row->upgradeBtn->interactable);
  EXPECT_EQ(row->price->text, "500");
  EXPECT_EQ(row->level->text, "Level: 1");
  EXPECT_EQ(row->title->text, "Corn");

  gm->money = 500;
  Frames(1);
  ASSERT_TRUE(row->upgradeBtn->interactable);
  row->upgradeBtn->Click();
  EXPECT_FLOAT_EQ(gm->money, 0);
  EXPECT_EQ(line->level, 1);
  Frames(1);
  EXPECT_EQ(row->price->text, "3k");
  EXPECT_EQ(row->level->text, "Level: 2");
  EXPECT_FALSE(row->upgradeBtn->interactable);

  gm->money = 5000;
  Frames(1);
  row->Upgrade();
  EXPECT_FLOAT_EQ(gm->money, 2000);
  Frames(1);
  EXPECT_EQ(row->price->text, "Max");
  EXPECT_FALSE(row->upgradeBtn->interactable);
}

// Two taps landing in one frame, before the button turns off: the second
// must neither pay nor read past the two prices.
TEST_F(UpgradeTest, ASecondBuyAtTheTopLevelDoesNothing) {
  LevelMangament* line = Line(corn, 0, true);
  UpgradeItem* row = Row(line);
  gm->money = 10000;
  Frames(2);
  row->Upgrade();
  row->Upgrade();
  row->Upgrade();
  EXPECT_EQ(line->level, 2);
  EXPECT_FLOAT_EQ(gm->money, 10000 - 500 - 3000);
  line->Upgrade();
  EXPECT_EQ(line->level, 2);
}

TEST_F(UpgradeTest, TheCheckoutCountsMultipleTimesLevel) {
  LevelMangament* line = Line(corn, 0, true);
  Frames(2);
  auto rateOf = [&] {
    for (const ProductLineRate& r : Cashier::CollectProductLines())
      if (r.goodsId == corn.id) return r.multipleTimesLevel;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(rateOf(), 0);  // the checkout then prices it once
  line->level = 2;
  EXPECT_FLOAT_EQ(rateOf(), 3);
  // A line whose entry is not offered yet (its object inactive) is a line too.
  LevelMangament* later = Line(egg, 0, /*open=*/false, /*offered=*/false);
  later->level = 1;
  int eggs = 0;
  for (const ProductLineRate& r : Cashier::CollectProductLines())
    if (r.goodsId == egg.id) eggs += r.multipleTimesLevel == 1.5f;
  EXPECT_EQ(eggs, 1);
}

// Only open lines are saved, so a row must stay locked while its entry is on
// offer but its area is not yet open; otherwise the upgrade is lost at the
// next start.
TEST_F(UpgradeTest, ARowStaysLockedUntilItsAreaIsOpen) {
  LevelMangament* line = Line(corn, 0, /*open=*/false, /*offered=*/true);
  UpgradeItem* row = Row(line);
  gm->money = 10000;
  Frames(2);
  EXPECT_FALSE(row->upgradeBtn->interactable);
  EXPECT_EQ(row->level->text, "Level: 0");
  EXPECT_EQ(row->price->text, "Locked");
  EXPECT_TRUE(row->bg->activeSelf());
  EXPECT_EQ(row->btnIcon->sprite, row->locked);
  std::vector<SaveEntry> saved;
  DataManager::sources.lines(saved);
  EXPECT_TRUE(saved.empty());

  line->object()->children().front()->SetActive(true);
  Frames(1);
  EXPECT_TRUE(row->upgradeBtn->interactable);
  EXPECT_FALSE(row->bg->activeSelf());
  row->Upgrade();
  saved.clear();
  DataManager::sources.lines(saved);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].id, corn.id);
  EXPECT_EQ(saved[0].value, 1);
}

TEST_F(UpgradeTest, TabsListTheirKindByIdAndTheOverviewListsEveryLineInUnlockOrder) {
  // Unlock order: egg (animals), tomato, corn (fields).
  Line(egg, 1, false);
  Line(tomato, 0, false, false);
  Line(corn, 0, true);
  auto tab = [&](int32_t type) {
    auto* t = e.CreateObject("Tab" + std::to_string(type))->AddComponent<GetUpgradeForTab>();
    t->type = type;
    t->UpdateList();
    std::vector<int32_t> ids;
    for (auto& l : t->levelMangaments) ids.push_back(l->goods->id);
    return ids;
  };
  EXPECT_EQ(tab(0), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(tab(1), (std::vector<int32_t>{3}));
  EXPECT_EQ(tab(2), (std::vector<int32_t>{}));
  EXPECT_EQ(tab(3), (std::vector<int32_t>{3, 2, 1}));  // the overview: every line, in unlock order
}

class UpgradeRestoreTest : public UpgradeTest {
 protected:
  // A record with every entry made so far open, except those listed closed.
  void WithRecord(std::vector<int32_t> levels, int32_t playerLevel = 1, std::vector<int32_t> closed = {}) {
    GameData r;
    r.level = playerLevel;
    r.levels = std::move(levels);
    r.currentUnlocked = std::max<int32_t>(0, int32_t(gm->unlockOrder.size()) - 1);
    for (int32_t i = 0; i < int32_t(gm->unlockOrder.size()); ++i)
      if (std::find(closed.begin(), closed.end(), i) == closed.end()) r.shopUnlocked.push_back(i);
    hb::SettingsStore::Get().SetString(DataManager::kKey, r.ToJson());
    e.CreateObject("DataManager")->AddComponent<DataManager>();
  }
};

TEST_F(UpgradeRestoreTest, SavedLevelsAreTakenForOpenLinesWithinTheWindowAndClamped) {
  LevelMangament* cornLine = Line(corn, 0, true);
  LevelMangament* tomatoLine = Line(tomato, 0, true);
  LevelMangament* eggLine = Line(egg, 1, true);
  WithRecord({2, 7, -3});
  Frames(2);
  EXPECT_EQ(cornLine->level, 2);
  EXPECT_EQ(tomatoLine->level, 2);  // 7 is out of range
  EXPECT_EQ(eggLine->level, 0);     // -3 too
}

TEST_F(UpgradeRestoreTest, ALineOpeningAfterTheWindowKeepsItsSceneLevel) {
  LevelMangament* line = Line(corn, 0, false);
  WithRecord({2}, 1, {0});
  Frames(2);
  EXPECT_FALSE(line->load);  // waits for its area
  gm->playTime = 3.0f;
  line->object()->children().front()->SetActive(true);
  Frames(1);
  EXPECT_TRUE(line->load);
  EXPECT_EQ(line->level, 0);
}

TEST_F(UpgradeRestoreTest, DecorationsAppearWithTheLevel) {
  LevelMangament* line = Line(corn, 0, true);
  WithRecord({1});
  hb::SceneObject* d1 = e.CreateObject("Awning");
  hb::SceneObject* d2 = e.CreateObject("Flowers");
  line->unlocks = {d1, d2};
  Frames(3);
  EXPECT_TRUE(d1->activeSelf());
  EXPECT_FALSE(d2->activeSelf());
  line->Upgrade();
  Frames(1);
  EXPECT_TRUE(d2->activeSelf());
}

TEST_F(UpgradeRestoreTest, SceneryGoesAtItsLevelIncludingARestoredOne) {
  WithRecord({}, 4);
  hb::SceneObject* rubble = e.CreateObject("Rubble");
  rubble->AddComponent<DisableAtLevel>()->level = 4;
  hb::SceneObject* later = e.CreateObject("DeadTree");
  later->AddComponent<DisableAtLevel>()->level = 5;
  Frames(3);
  EXPECT_EQ(gm->level, 4);
  EXPECT_FALSE(rubble->activeSelf());
  EXPECT_TRUE(later->activeSelf());
}

}  // namespace
