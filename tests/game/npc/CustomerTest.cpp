// The customer role: wanting, choosing shops, waiting, joining the line,
// leaving; and the spawner that keeps customers coming.
#include <algorithm>
#include <set>

#include "game/npc/ShopFixture.h"

using shoptest::ShopFixture;

namespace {

class CustomerTest : public ShopFixture {
 protected:
  // One contact step of the customer with a shop's zone.
  void AtShelf(AIController* ai, const ShopArea& shop) { ai->OnTriggerStay(*shop.volume); }
};

TEST_F(CustomerTest, NeedFollowsTheShelfsStockAndNeverExceedsTheStack) {
  auto shop = MakeShop(corn, 0);
  AIController* ai = MakeCustomer(7);
  Frames(1);
  ai->waiting = true;  // keep it from taking goods: only `need` is looked at
  struct Case {
    int32_t stock;
    std::set<int32_t> allowed;
  } cases[] = {{0, {1, 2}}, {4, {1, 2}},  {9, {1, 2}},  {10, {2}},
               {11, {2}},   {15, {3, 4}}, {30, {6, 7}},  // 6..9, capped by the 7 slots
               {200, {7}}};
  for (const Case& c : cases) {
    shop.shelf->currentQuantity = c.stock;
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
      AtShelf(ai, shop);
      seen.insert(ai->need);
    }
    EXPECT_EQ(seen, c.allowed) << "stock " << c.stock;
  }
}

TEST_F(CustomerTest, ThirtyGoodsGiveSixToNine) {
  auto shop = MakeShop(corn, 30);
  AIController* ai = MakeCustomer(20);
  Frames(1);
  ai->waiting = true;
  std::set<int32_t> seen;
  for (int i = 0; i < 300; ++i) {
    AtShelf(ai, shop);
    seen.insert(ai->need);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{6, 7, 8, 9}));
}

TEST_F(CustomerTest, OnlyTheWantedProductCounts) {
  auto cornShop = MakeShop(corn, 20);
  AIController* ai = MakeCustomer();
  Frames(1);
  ai->producttNeed = tomato.id;
  ai->need = -5;
  AtShelf(ai, cornShop);
  EXPECT_EQ(ai->need, -5);
  EXPECT_EQ(ai->cart->inCart, 0);
}

TEST_F(CustomerTest, ASatisfiedCustomerTakesItsGoodsAndJoinsTheLine) {
  auto shop = MakeShop(corn, 20);
  auto co = MakeCheckout(8);
  AIController* ai = MakeCustomer();
  Frames(1);
  ASSERT_EQ(ai->destination.get(), shop.zone);
  ASSERT_EQ(ai->producttNeed, corn.id);
  EXPECT_EQ(ai->customerWishPop->sprite, "wish0");
  ASSERT_EQ(ai->cashier.get(), co.cashier);
  for (int i = 0; i < 60 && !ai->toCashier; ++i) {
    AtShelf(ai, shop);
    Frames(1);
  }
  ASSERT_TRUE(ai->toCashier);
  // Standing at the shelf while its goods are still coming is not standing
  // there unsatisfied: no other shop was tried.
  EXPECT_EQ(ai->shopsPassed.size(), 1u);
  Seconds(1);  // the last goods land
  EXPECT_GE(ai->cart->inCart, 1);
  EXPECT_EQ(ai->lineNum, 0);
  EXPECT_EQ(co.cashier->inLine, 1);
  EXPECT_EQ(ai->destination.get(), co.cashier->linePos[0].get());
  EXPECT_EQ(ai->customerWishPop->sprite, "wish20");
  EXPECT_TRUE(ai->animator->GetBool("Carry"));
  EXPECT_EQ(shop.shelf->currentQuantity, 20 - int32_t(ai->cart->cart.size()));
}

TEST_F(CustomerTest, AThirdShopSendsTheCustomerHomeUnsatisfied) {
  MakeShop(corn, 5);
  MakeShop(tomato, 5, {10, 0, 0});
  AIController* ai = MakeCustomer();
  Frames(1);
  ai->shopsPassed.emplace_back(ai->destination.get());
  ai->shopsPassed.emplace_back(ai->destination.get());
  ASSERT_EQ(ai->shopsPassed.size(), 3u);
  Frames(1);
  EXPECT_TRUE(ai->goHome);
  EXPECT_TRUE(ai->feelings[0]->activeSelf());
  EXPECT_EQ(ai->object()->tag(), "Untagged");
  EXPECT_EQ(ai->destination->tag(), "SweetHome");
}

TEST_F(CustomerTest, PatienceGrowsOnlyWhileWaitingWithAnEmptyStack) {
  MakeShop(corn, 0);
  MakeShop(tomato, 0, {10, 0, 0});
  AIController* ai = MakeCustomer();
  Frames(1);
  ASSERT_TRUE(ai->waiting);
  Seconds(5);
  EXPECT_NEAR(ai->stayTimer, 5, 0.1);
  GiveItems(ai, corn, 1);
  Seconds(1);
  EXPECT_NEAR(ai->stayTimer, 5, 0.1);
  // A walking customer never runs out of patience.
  AIController* walker = MakeCustomer();
  walker->shopChose = true;
  Seconds(30);
  EXPECT_EQ(walker->stayTimer, 0);
  EXPECT_FALSE(walker->goHome);
}

TEST_F(CustomerTest, AfterTwentySecondsAtAnEmptyShelfItTriesTheLastStockedShop) {
  auto a = MakeShop(corn, 0);
  auto b = MakeShop(tomato, 0, {10, 0, 0});
  AIController* ai = MakeCustomer();
  Frames(1);
  hb::SceneObject* first = ai->destination.get();
  hb::SceneObject* other = first == a.zone ? b.zone : a.zone;
  (other == a.zone ? a : b).shelf->currentQuantity = 3;
  // Goods on the other shelf do not end the wait at the first one.
  Seconds(10);
  // Patience summed over 1200 frames of 1/60 s falls a hair short of 20: the
  // waiting loop must still notice it before the 21-second rule sends the
  // customer home.
  EXPECT_EQ(ai->destination.get(), first);
  Seconds(13);
  EXPECT_EQ(ai->destination.get(), other);
  EXPECT_EQ(ai->shopsPassed.size(), 2u);
  EXPECT_FALSE(ai->goHome);
}

TEST_F(CustomerTest, ReChoosingPicksTheLastStockedShopInListOrder) {
  auto a = MakeShop(corn, 3);
  auto b = MakeShop(tomato, 4, {10, 0, 0});
  auto c = MakeShop(corn, 0, {20, 0, 0});
  AIController* ai = MakeCustomer();
  ai->shopChose = true;
  Frames(1);
  // b is the last stocked one (c is empty), and it is the shop the customer
  // already stands at: it is chosen and listed again all the same.
  ai->shopsPassed.emplace_back(b.zone);
  EXPECT_EQ(ai->ChooseShop(true), b.zone);
  EXPECT_EQ(ai->shopsPassed.size(), 2u);
  EXPECT_EQ(ai->shopsPassed[1].get(), b.zone);
  EXPECT_EQ(ai->destination.get(), b.zone);
  // With nothing stocked there is nothing to re-choose.
  a.shelf->currentQuantity = 0;
  b.shelf->currentQuantity = 0;
  EXPECT_EQ(ai->ChooseShop(true), nullptr);
  EXPECT_EQ(ai->shopsPassed.size(), 2u);
  (void)c;
}

TEST_F(CustomerTest, StandingAtAnEmptiedShelfUnsatisfiedTriesAnotherShopOrLeaves) {
  // The contacts are called by hand: the customers stand away from the zones.
  auto a = MakeShop(corn, 1);
  AIController* ai = MakeCustomer(10, {0, 0, 30});
  Frames(1);
  ASSERT_EQ(ai->destination.get(), a.zone);
  auto b = MakeShop(tomato, 4, {10, 0, 0});
  ai->need = 3;
  ai->CustomerGrab(a.shelf);  // takes the only good there is
  ASSERT_TRUE(ai->cart->taking);
  EXPECT_EQ(ai->shopsPassed.size(), 1u);
  Seconds(0.2);
  ASSERT_FALSE(ai->cart->taking);
  ai->stayTimer = 7;
  ai->CustomerGrab(a.shelf);  // nothing more comes
  EXPECT_EQ(ai->destination.get(), b.zone);
  EXPECT_EQ(ai->shopsPassed.size(), 2u);
  EXPECT_EQ(ai->stayTimer, 0);
  EXPECT_EQ(ai->producttNeed, tomato.id);

  // B is emptied before it gets there: with no stocked shop left it gives up
  // and goes home on the next frame, with what it holds.
  b.shelf->currentQuantity = 0;
  ai->CustomerGrab(b.shelf);
  EXPECT_EQ(ai->stayTimer, 21);
  EXPECT_EQ(ai->shopsPassed.size(), 2u);
  Frames(1);
  EXPECT_TRUE(ai->goHome);
  EXPECT_TRUE(ai->feelings[0]->activeSelf());
  EXPECT_FALSE(ai->feelings[1]->activeSelf());
  EXPECT_EQ(ai->destination->tag(), "SweetHome");
}

TEST_F(CustomerTest, OnTheMeshACustomerAtAnEmptyShelfWandersFromItsFirstStep) {
  // An agent that was never given a destination counts as arrived, so the
  // waiting loop sends it wandering at once instead of leaving it standing at
  // its spawn point until its patience runs out.
  e.CreateObject("Ground")->AddComponent<hb::NavSurface>()->size = {80, 0.2f, 80};
  MakeShop(corn, 0, {0, 0, -10});
  AIController* ai = MakeCustomer(10, {0, 0, 12}, true);
  ASSERT_TRUE(ai->agent);
  EXPECT_TRUE(ai->CheckCompletePath());
  Frames(1);
  ASSERT_TRUE(ai->waiting);
  EXPECT_TRUE(ai->agent->hasDestination_);
  const hb::Vec3 start = ai->transform().position();
  Seconds(2);
  EXPECT_GT(hb::Distance(ai->transform().position(), start), 1.0f);
  EXPECT_FALSE(ai->goHome);
}

TEST_F(CustomerTest, AWishOutsideTheIconTableShowsNoIcon) {
  Goods odd;
  odd.id = 30;
  odd.income = 1;
  odd.itemTemplate = shoptest::ItemTemplate(&odd);
  auto shop = MakeShop(odd, 3);
  AIController* ai = MakeCustomer();
  ai->customerWishPop->sprite = "before";
  Frames(1);
  EXPECT_EQ(ai->producttNeed, 30);
  EXPECT_EQ(ai->customerWishPop->sprite, "before");
  // A short icon table has no checkout icon either; joining still works.
  MakeCheckout(4);
  ai->wishes.resize(5);
  GiveItems(ai, odd, 2);
  ai->need = 2;
  ai->CustomerGrab(shop.shelf);
  EXPECT_TRUE(ai->toCashier);
  EXPECT_EQ(ai->customerWishPop->sprite, "before");
}

TEST_F(CustomerTest, ReachingAnExitRemovesTheCustomer) {
  AIController* ai = MakeCustomer();
  Frames(1);
  hb::Ref<hb::SceneObject> o(ai->object());
  ai->OnTriggerEnter(*exitVolume);
  Frames(1);
  EXPECT_FALSE(o);
}

// ---- the line ------------------------------------------------------------

class LineTest : public ShopFixture {};

TEST_F(LineTest, TheLineNeverOutgrowsItsPlaces) {
  auto co = MakeCheckout(8);
  std::vector<AIController*> all;
  for (int i = 0; i < 15; ++i) all.push_back(QueuedCustomer(co.cashier, corn, 2));
  EXPECT_EQ(co.cashier->inLine, 8);
  int32_t queued = 0;
  std::set<int32_t> places;
  for (AIController* ai : all)
    if (ai->toCashier) {
      ++queued;
      places.insert(ai->lineNum);
    }
  EXPECT_EQ(queued, 8);
  EXPECT_EQ(places, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // A waiting customer joins as soon as a place is free.
  AIController* late = all.back();
  ASSERT_FALSE(late->toCashier);
  all[0]->GoHome();
  late->CustomerGrab(dummyShelf());
  EXPECT_TRUE(late->toCashier);
  EXPECT_EQ(late->lineNum, 7);
  EXPECT_EQ(co.cashier->inLine, 8);
}

TEST_F(LineTest, NoCheckoutOpenMeansWaitingUntilOneOpens) {
  auto co = MakeCheckout(8);
  co.cashier->object()->child(0)->SetActive(false);
  co.cashier->object()->SetTag("Untagged");
  AIController* ai = QueuedCustomer(nullptr, corn, 2);
  ai->cashier = nullptr;
  ai->CustomerGrab(dummyShelf());
  EXPECT_FALSE(ai->cashier);
  EXPECT_FALSE(ai->toCashier);
  co.cashier->object()->child(0)->SetActive(true);
  Frames(1);  // the checkout tags itself open
  ai->CustomerGrab(dummyShelf());
  EXPECT_EQ(ai->cashier.get(), co.cashier);
  EXPECT_TRUE(ai->toCashier);
  EXPECT_EQ(co.cashier->inLine, 1);
}

TEST_F(LineTest, EachNewCustomerPicksTheCheckoutWithTheFewestAssigned) {
  auto one = MakeCheckout(8, 10, {20, 0, 0});
  auto two = MakeCheckout(8, 10, {30, 0, 0});
  one.cashier->inLine = 3;
  AIController* ai = MakeCustomer();
  ai->shopChose = true;
  Frames(1);
  EXPECT_EQ(ai->cashier.get(), two.cashier);
}

TEST_F(LineTest, EveryWayOutOfTheLineGivesThePlaceBack) {
  auto co = MakeCheckout(8);
  // Sent home in the same frame it joined.
  AIController* a = QueuedCustomer(co.cashier, corn, 1);
  a->GoHome();
  EXPECT_EQ(co.cashier->inLine, 0);
  // Destroyed at an exit while still queued: the one behind moves up.
  AIController* b = QueuedCustomer(co.cashier, corn, 1);
  AIController* c = QueuedCustomer(co.cashier, corn, 1);
  ASSERT_EQ(c->lineNum, 1);
  b->OnTriggerEnter(*exitVolume);
  Frames(1);
  EXPECT_EQ(co.cashier->inLine, 1);
  EXPECT_EQ(c->lineNum, 0);
  EXPECT_EQ(c->destination.get(), co.cashier->linePos[0].get());
  // Out of patience with a full stack.
  AIController* d = QueuedCustomer(co.cashier, corn, 10);
  ASSERT_EQ(d->lineNum, 1);
  Seconds(36);
  EXPECT_TRUE(d->goHome);
  EXPECT_EQ(co.cashier->inLine, 0);
  EXPECT_GE(gm->some1Taking, 0);
  EXPECT_EQ(gm->some1Taking, 0);
}

// A customer that leaves by two paths (sent home, then removed at the exit)
// gives its place back once. With one customer the floor at 0 would hide a
// second release; with three the line must still count two.
TEST_F(LineTest, APlaceIsGivenBackOnceWhateverTheWaysOut) {
  auto co = MakeCheckout(8);
  AIController* a = QueuedCustomer(co.cashier, corn, 1);
  AIController* b = QueuedCustomer(co.cashier, corn, 1);
  AIController* c = QueuedCustomer(co.cashier, corn, 1);
  a->GoHome();
  a->GoHome();
  a->OnTriggerEnter(*exitVolume);
  Frames(1);
  EXPECT_EQ(co.cashier->inLine, 2);
  EXPECT_EQ(b->lineNum, 0);
  EXPECT_EQ(c->lineNum, 1);
}

// Only those behind the leaver move up; those in front keep their places.
TEST_F(LineTest, OnlyThoseBehindTheLeaverMoveUp) {
  auto co = MakeCheckout(8);
  std::vector<AIController*> q;
  for (int i = 0; i < 4; ++i) q.push_back(QueuedCustomer(co.cashier, corn, 1));
  q[2]->GoHome();
  EXPECT_EQ(co.cashier->inLine, 3);
  EXPECT_EQ(q[0]->lineNum, 0);
  EXPECT_EQ(q[1]->lineNum, 1);
  EXPECT_EQ(q[3]->lineNum, 2);
  EXPECT_EQ(q[3]->destination.get(), co.cashier->linePos[2].get());
  EXPECT_EQ(q[1]->destination.get(), co.cashier->linePos[1].get());
}

TEST_F(LineTest, OnlyOneCustomerAtATimeStartsJoining) {
  auto co = MakeCheckout(8);
  AIController* a = QueuedCustomer(co.cashier, corn, 1);
  AIController* b = QueuedCustomer(co.cashier, corn, 1);
  Frames(1);
  EXPECT_EQ(gm->some1Taking, 1);
  EXPECT_NE(a->choosing, b->choosing);
  Seconds(0.2);
  EXPECT_TRUE(a->choosing && b->choosing);
  EXPECT_EQ(gm->some1Taking, 0);
}

// ---- the spawner -----------------------------------------------------------

class SpawnerTest : public ShopFixture {
 protected:
  CustomerSpawner* spawner = nullptr;
  void SetUp() override {
    ShopFixture::SetUp();
    hb::SceneObject* o = e.CreateObject("Spawner");
    spawner = o->AddComponent<CustomerSpawner>();
    hb::SceneObject* at = e.CreateObject("spawn");
    at->transform.SetPosition({-60, 0, -60});
    spawner->spawnLocations.emplace_back(at);
    for (int i = 0; i < 2; ++i)
      spawner->customerTemplates.emplace_back("Customer", [](hb::SceneObject& root) {
        root.SetTag("Customer");
        auto* ai = root.AddComponent<AIController>();
        ai->customer = true;
        ai->shopChose = true;  // stays put: only the head count matters here
      });
  }
};

TEST_F(SpawnerTest, TwoShopsKeepFiveCustomers) {
  for (int i = 0; i < 2; ++i) MakeShop(corn, 0, {float(i) * 5, 0, -30});
  e.RunFor(3.4);
  EXPECT_EQ(CountTagged("Customer"), 0) << "nobody before 3.5 s";
  e.RunFor(0.2);
  EXPECT_EQ(CountTagged("Customer"), 1);
  e.RunFor(60);
  EXPECT_EQ(CountTagged("Customer"), 5);
  EXPECT_EQ(spawner->spawnNumber, 5);
  // Leaving customers no longer count: a replacement comes.
  e.FindAllWithTag("Customer")[0]->SetTag("Untagged");
  e.RunFor(2.6);
  EXPECT_EQ(CountTagged("Customer"), 5);
  EXPECT_EQ(spawner->spawned, 6);
}

TEST_F(SpawnerTest, TwelveShopsOrMoreKeepFifteen) {
  for (int i = 0; i < 13; ++i) MakeShop(corn, 0, {float(i) * 5, 0, -30});
  e.RunFor(100);
  EXPECT_EQ(CountTagged("Customer"), 15);
  EXPECT_EQ(spawner->spawnNumber, 15);
}

TEST_F(SpawnerTest, NoShopNoCustomers) {
  e.RunFor(20);
  EXPECT_EQ(CountTagged("Customer"), 0);
}

}  // namespace
