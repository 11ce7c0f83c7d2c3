// A customer left waiting in line turns thief: it gives its place back, walks
// to the first stocked shelf, takes more than an honest customer and leaves
// without paying. The first theft of an installation is remembered.
#include <unistd.h>

#include <filesystem>
#include <set>

#include "game/npc/ShopFixture.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

using shoptest::ShopFixture;

class ShopliftingTest : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    hb::SettingsStore::Get().OpenInMemory();
    hb::SettingsStore::Get().DeleteAll();
    banners = 0;
    AIController::onFirstTheft = [this] { ++banners; };
  }
  void TearDown() override { AIController::onFirstTheft = nullptr; }
  int banners = 0;
};

TEST_F(ShopliftingTest, TheFrontOfALineTurnsThiefAndEveryoneBehindMovesUp) {
  auto one = MakeCheckout(8, 10, {20, 0, 0});
  auto two = MakeCheckout(8, 10, {30, 0, 0});
  dummyShelf();  // an empty shop listed first: the thief skips it
  ShopArea stocked = MakeShop(corn, 30, {0, 0, 0});
  AIController* front = QueuedCustomer(one.cashier, corn, 2);
  Seconds(10);
  AIController* second = QueuedCustomer(one.cashier, corn, 2);
  AIController* third = QueuedCustomer(one.cashier, corn, 2);
  AIController* elsewhere = QueuedCustomer(two.cashier, corn, 2);
  ASSERT_EQ(second->lineNum, 1);
  ASSERT_EQ(third->lineNum, 2);
  // 35 s after the front customer started joining, the others still wait.
  Seconds(25.3);
  EXPECT_TRUE(front->isStealing);
  EXPECT_FALSE(front->toCashier);
  EXPECT_EQ(front->object()->tag(), "Untagged");
  EXPECT_EQ(front->shop.get(), stocked.zone);
  EXPECT_EQ(front->producttNeed, corn.id);
  EXPECT_TRUE(front->feelings[0]->activeSelf());
  EXPECT_EQ(one.cashier->inLine, 2);
  EXPECT_EQ(second->lineNum, 0);
  EXPECT_EQ(third->lineNum, 1);
  EXPECT_EQ(third->destination.get(), one.cashier->linePos[1].get());
  EXPECT_EQ(two.cashier->inLine, 1);
  EXPECT_EQ(elsewhere->lineNum, 0);
  EXPECT_FALSE(second->isStealing || third->isStealing || elsewhere->isStealing);
}

TEST_F(ShopliftingTest, CustomersAheadOfTheThiefKeepTheirPlaces) {
  auto co = MakeCheckout(8);
  MakeShop(corn, 30);
  AIController* a = QueuedCustomer(co.cashier, corn, 2);
  AIController* b = QueuedCustomer(co.cashier, corn, 2);
  AIController* c = QueuedCustomer(co.cashier, corn, 2);
  b->isStealing = true;
  b->toCashier = false;
  b->StealShop(false);
  EXPECT_EQ(co.cashier->inLine, 2);
  EXPECT_EQ(a->lineNum, 0);
  EXPECT_EQ(c->lineNum, 1);
  // Freed once: a second call changes nothing.
  b->StealShop(false);
  EXPECT_EQ(co.cashier->inLine, 2);
  EXPECT_EQ(c->lineNum, 1);
}

TEST_F(ShopliftingTest, TheThiefTakesTheGoodsAndWalksOutWithoutPaying) {
  auto co = MakeCheckout(8);
  co.cashier->playerIsHere = false;  // nobody staffs the checkout
  ShopArea shop = MakeShop(corn, 30);
  AIController* ai = QueuedCustomer(co.cashier, corn, 2);
  const float moneyBefore = gm->money;
  Seconds(36);
  ASSERT_TRUE(ai->isStealing);
  Seconds(3);  // it stands in the shelf's zone: the goods hop onto its stack
  EXPECT_TRUE(ai->goHome);
  EXPECT_GT(ai->cart->inCart, 2);
  EXPECT_EQ(ai->destination.get(), exitVolume->object());
  EXPECT_LT(shop.shelf->currentQuantity, 30);
  hb::Ref<hb::SceneObject> o(ai->object());
  ai->OnTriggerEnter(*exitVolume);
  Frames(1);
  EXPECT_FALSE(o);
  EXPECT_EQ(co.pile->currentQuantity, 0.0f);
  EXPECT_EQ(gm->money, moneyBefore);
  EXPECT_EQ(co.cashier->inLine, 0);
}

TEST_F(ShopliftingTest, WithoutAStockedShelfTheThiefLeavesAtOnce) {
  auto co = MakeCheckout(8);
  AIController* ai = QueuedCustomer(co.cashier, corn, 2);  // its shop (the dummy) is empty
  Seconds(36);
  EXPECT_TRUE(ai->isStealing);
  EXPECT_TRUE(ai->goHome);
  EXPECT_EQ(ai->destination.get(), exitVolume->object());
  EXPECT_EQ(co.cashier->inLine, 0);
}

TEST_F(ShopliftingTest, AThiefWantsMoreThanAnHonestCustomer) {
  // need = the honest draw (q div 5 .. q div 3, or 1–2 below that) plus 1 up
  // to but not including min(q, 10); at 2 goods that range is empty and adds 1.
  struct Case {
    int32_t stock;
    std::set<int32_t> seen;
  };
  const Case cases[] = {{30, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}}, {2, {2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    ShopArea shop = MakeShop(corn, c.stock, {60, 0, 0});
    AIController* ai = MakeCustomer(10, {60, 0, 0});
    Frames(1);
    ai->producttNeed = corn.id;
    ai->isStealing = true;
    std::set<int32_t> seen;
    for (int i = 0; i < 600; ++i) {
      shop.shelf->currentQuantity = c.stock;
      ai->OnTriggerStay(*shop.volume);
      seen.insert(ai->need);
    }
    EXPECT_EQ(seen, c.seen);
    hb::Engine::Get().DestroyImmediate(ai->object());
    hb::Engine::Get().DestroyImmediate(shop.zone);
  }
}

TEST_F(ShopliftingTest, ThePaymentRunningAtTheFrontKeepsThatCustomerHonest) {
  auto co = MakeCheckout(8);
  MakeShop(corn, 30);
  AIController* front = QueuedCustomer(co.cashier, corn, 10);
  Seconds(0.3);
  AIController* behind = QueuedCustomer(co.cashier, corn, 2);
  Seconds(34.2);
  // The checkout is staffed just before the front customer's patience ends;
  // its payment runs past that moment and past the one behind giving up.
  co.cashier->playerIsHere = true;
  co.cashier->currentCustomer = front;
  co.cashier->moneyToTake = 700;  // 70 packs, one a frame
  co.cashier->TakeMoney();
  ASSERT_TRUE(co.cashier->isTaking);
  Seconds(1.0);
  EXPECT_EQ(co.cashier->payingCustomer.get(), front);
  EXPECT_FALSE(front->isStealing);
  EXPECT_TRUE(behind->isStealing);
  EXPECT_EQ(co.cashier->inLine, 1);  // only the thief's place was given back
  Seconds(1.6);
  EXPECT_FALSE(co.cashier->isTaking);
  EXPECT_TRUE(front->goHome);
  EXPECT_FALSE(front->isStealing);
  EXPECT_EQ(co.cashier->served, 1);
  EXPECT_EQ(co.cashier->inLine, 0);
  EXPECT_FALSE(front->holdsPlace || behind->holdsPlace);
}

TEST_F(ShopliftingTest, TheFirstTheftIsAnnouncedOncePerInstallationAlsoAcrossRestarts) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("hb_theft_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::vector<std::string> lines;
  int hook = hb::Log::AddHook([&](hb::LogLevel, std::string_view t) {
    if (t == "First stealing taking place!") lines.emplace_back(t);
  });
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(hb::SettingsStore::Get().Open(dir.string()));  // a fresh start reads the file again
    ShopArea shop = MakeShop(corn, 30, {70, 0, 0});
    for (int thief = 0; thief < 2; ++thief) {
      AIController* ai = MakeCustomer(10, {70, 0, 0});
      Frames(1);
      ai->producttNeed = corn.id;
      ai->isStealing = true;
      ai->OnTriggerStay(*shop.volume);
    }
  }
  hb::Log::RemoveHook(hook);
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(hb::SettingsStore::Get().GetInt("HasStolen"), 1);
  hb::SettingsStore::Get().OpenInMemory();
  fs::remove_all(dir);
}

}  // namespace
