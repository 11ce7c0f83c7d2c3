// Pricing, payment, the line and staffing of a checkout.
#include <cmath>

#include "game/npc/ShopFixture.h"
#include "game/player/PlayerControl.h"

using shoptest::ShopFixture;

namespace {

class CounterTest : public ShopFixture {
 protected:
  AIController* ai = nullptr;
  void SetUp() override {
    ShopFixture::SetUp();
    ai = MakeCustomer();
    Frames(1);
  }
};

TEST_F(CounterTest, PriceFollowsLineMultipleBoostAndTheHalvingAtAThousand) {
  GiveItems(ai, corn, 4);
  const std::vector<ProductLineRate> lines{{corn.id, 6}};
  struct Case {
    float money, boost, expected;
  } cases[] = {{300, 1, 120}, {1500, 1, 60}, {300, 2, 240}, {1000, 1, 60}, {999.99f, 1, 120}};
  for (const Case& c : cases) {
    gm->money = c.money;
    gm->incomeBoost = c.boost;
    EXPECT_FLOAT_EQ(Cashier::Counter(ai->cart.get(), lines), c.expected) << "money " << c.money << " boost " << c.boost;
  }
}

TEST_F(CounterTest, ItemsWithoutALineTakeTheMultiplierOfTheItemBefore) {
  GiveItems(ai, tomato, 1);
  GiveItems(ai, corn, 2);
  // Tomato's line gives 4; corn has no line, so both corn items are priced with 4.
  EXPECT_FLOAT_EQ(Cashier::Counter(ai->cart.get(), {{tomato.id, 4}}), 4 * 7 + 2 * 4 * 5);
  // A line at level 0 prices its product with 1.
  EXPECT_FLOAT_EQ(Cashier::Counter(ai->cart.get(), {{tomato.id, 0}}), 7 + 2 * 5);
}

TEST_F(CounterTest, WithoutProductLinesEveryItemCountsOnce) {
  GiveItems(ai, corn, 3);
  EXPECT_FLOAT_EQ(Cashier::Counter(ai->cart.get(), Cashier::CollectProductLines()), 15);
  EXPECT_FLOAT_EQ(Cashier::Counter(nullptr, {}), 0);
}

class PaymentTest : public ShopFixture {
 protected:
  Checkout co{};
  void SetUp() override {
    ShopFixture::SetUp();
    co = MakeCheckout(8);
  }
  // Runs the checkout's contact with the customer standing at the paying spot.
  void AtCounter(AIController* ai) { co.cashier->OnTriggerStay(*ai->cps); }
  int32_t BillsInFlight() {
    int32_t n = 0;
    e.ForEachObject([&](hb::SceneObject* o) {
      if (o->name == "bill" && !o->parent()) ++n;
    });
    return n;
  }
};

TEST_F(PaymentTest, FortyFiveInPacksOfTenFlyOnFiveFramesAndDeliverTheRemainderLast) {
  AIController* ai = QueuedCustomer(co.cashier, corn, 9);  // 45
  AtCounter(ai);
  ASSERT_EQ(co.cashier->currentCustomer.get(), ai);
  ASSERT_FLOAT_EQ(co.cashier->moneyToTake, 45);
  co.cashier->playerIsHere = true;
  co.cashier->TakeMoney();
  ASSERT_TRUE(co.cashier->isTaking);
  std::vector<int32_t> bills;
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    bills.push_back(BillsInFlight());
  }
  EXPECT_EQ(bills, (std::vector<int32_t>{1, 2, 3, 4, 5, 5}));
  std::vector<float> totals;
  for (int i = 0; i < 40 && totals.size() < 5; ++i) {
    float before = co.pile->currentQuantity;
    Frames(1);
    if (co.pile->currentQuantity != before) totals.push_back(co.pile->currentQuantity - before);
  }
  EXPECT_EQ(totals, (std::vector<float>{10, 10, 10, 10, 5}));
  Seconds(1.5);
  EXPECT_FALSE(co.cashier->isTaking);
  EXPECT_EQ(co.pile->currentQuantity, 45.0f);
  EXPECT_TRUE(ai->goHome);
  EXPECT_EQ(co.cashier->inLine, 0);
  EXPECT_EQ(co.cashier->served, 1);
}

TEST_F(PaymentTest, AFreeSaleSendsNothingAndTheCustomerLeavesAtOnce) {
  AIController* ai = QueuedCustomer(co.cashier, corn, 0);
  AtCounter(ai);
  co.cashier->cashierIsHere = true;
  co.cashier->TakeMoney();
  EXPECT_TRUE(ai->goHome);
  EXPECT_EQ(ai->object()->tag(), "Untagged");
  EXPECT_EQ(co.animator->TriggerCount("Take"), 1);
  EXPECT_EQ(co.animator->TriggerCount("Great"), 0);
  Seconds(0.55);
  EXPECT_EQ(co.animator->TriggerCount("Great"), 1);
  EXPECT_EQ(BillsInFlight(), 0);
}

TEST_F(PaymentTest, FreeProductsServeAtTheSamePaceButThePileNeverGrows) {
  co.cashier->freeProducts = true;
  AIController* ai = QueuedCustomer(co.cashier, corn, 4);
  AtCounter(ai);
  co.cashier->playerIsHere = true;
  co.cashier->TakeMoney();
  Seconds(2);
  EXPECT_TRUE(ai->goHome);
  EXPECT_EQ(co.pile->currentQuantity, 0.0f);
  EXPECT_EQ(BillsInFlight(), 0);
}

TEST_F(PaymentTest, PriceIsFixedWhenThePaymentStarts) {
  // The player's money crosses 1000 in the middle of the payment, upward (the
  // price halves: packs would go missing) or downward (it doubles: packs
  // beyond the price would deliver negative money). The pile still receives
  // exactly the price taken at the start, and no landing takes money away.
  struct Case {
    float moneyAtStart, moneyMeanwhile, price;
  } cases[] = {{990, 1500, 45}, {1500, 900, 22.5f}};
  for (const Case& c : cases) {
    co.pile->currentQuantity = 0;
    AIController* ai = QueuedCustomer(co.cashier, corn, 9);
    gm->money = c.moneyAtStart;
    AtCounter(ai);
    co.cashier->playerIsHere = true;
    co.cashier->TakeMoney();
    ASSERT_TRUE(co.cashier->isTaking);
    Frames(2);
    gm->money = c.moneyMeanwhile;
    AtCounter(ai);  // the contact goes on while the customer stands there
    float lowest = 0;
    for (int i = 0; i < 90; ++i) {
      float before = co.pile->currentQuantity;
      Frames(1);
      lowest = std::min(lowest, co.pile->currentQuantity - before);
    }
    EXPECT_FLOAT_EQ(co.pile->currentQuantity, c.price) << "money " << c.moneyAtStart << " then " << c.moneyMeanwhile;
    EXPECT_GE(lowest, 0.0f);
    EXPECT_FALSE(co.cashier->isTaking);
    EXPECT_EQ(co.cashier->inLine, 0);
  }
}

TEST_F(PaymentTest, NothingIsPaidWhileNobodyStaffsOrThePlayerCollects) {
  AIController* ai = QueuedCustomer(co.cashier, corn, 2);
  AtCounter(ai);
  co.cashier->TakeMoney();
  EXPECT_FALSE(co.cashier->isTaking);
  hb::SceneObject* p = e.CreateObject("Player");
  auto* pc = p->AddComponent<PlayerControl>();
  co.cashier->playerControl = pc;
  co.cashier->playerIsHere = true;
  pc->takingMoney = true;
  co.cashier->TakeMoney();
  EXPECT_FALSE(co.cashier->isTaking);
  pc->takingMoney = false;
  co.cashier->TakeMoney();
  EXPECT_TRUE(co.cashier->isTaking);
}

TEST_F(PaymentTest, ThreeInLineMoveUpAfterThePayment) {
  AIController* a = QueuedCustomer(co.cashier, corn, 1);
  AIController* b = QueuedCustomer(co.cashier, corn, 1);
  AIController* c = QueuedCustomer(co.cashier, corn, 1);
  ASSERT_EQ(co.cashier->inLine, 3);
  EXPECT_EQ(std::vector<int32_t>({a->lineNum, b->lineNum, c->lineNum}), (std::vector<int32_t>{0, 1, 2}));
  AtCounter(b);  // not at the front: ignored
  EXPECT_FALSE(co.cashier->currentCustomer);
  AtCounter(a);
  co.cashier->cashierIsHere = true;
  co.cashier->TakeMoney();
  Seconds(0.2);
  EXPECT_EQ(co.cashier->inLine, 2);
  EXPECT_EQ(b->lineNum, 0);
  EXPECT_EQ(c->lineNum, 1);
  EXPECT_EQ(b->destination.get(), co.cashier->linePos[0].get());
  EXPECT_EQ(c->destination.get(), co.cashier->linePos[1].get());
  // The next customer pays no sooner than the end of the animation waits.
  AtCounter(b);
  co.cashier->TakeMoney();
  EXPECT_NE(co.cashier->payingCustomer.get(), b);
  Seconds(1.2);
  AtCounter(b);
  co.cashier->TakeMoney();
  EXPECT_EQ(co.cashier->payingCustomer.get(), b);
}

TEST_F(PaymentTest, TheCheckoutOpensWithItsFirstChild) {
  co.cashier->object()->child(0)->SetActive(false);
  Frames(1);
  EXPECT_EQ(co.cashier->object()->tag(), "Untagged");
  co.cashier->object()->child(0)->SetActive(true);
  Frames(1);
  EXPECT_EQ(co.cashier->object()->tag(), "Cashier");
}

// ---- faults mended -----------------------------------------------------

TEST_F(PaymentTest, ACustomerOutOfPatienceAtAnUnstaffedCheckoutGivesItsPlaceBackOnce) {
  AIController* ai = QueuedCustomer(co.cashier, corn, 3);
  Frames(2);
  AtCounter(ai);
  ASSERT_EQ(co.cashier->currentCustomer.get(), ai);
  Seconds(36);  // nobody staffs: its patience runs out
  EXPECT_TRUE(ai->isStealing);
  EXPECT_EQ(co.cashier->inLine, 0);
  EXPECT_FALSE(co.cashier->currentCustomer);
  // Staffing now must not pay the absent customer and lower the line again.
  co.cashier->cashierIsHere = true;
  Seconds(3);
  EXPECT_EQ(co.cashier->inLine, 0);
  EXPECT_EQ(co.pile->currentQuantity, 0.0f);
  AIController* next = QueuedCustomer(co.cashier, corn, 1);
  EXPECT_EQ(next->lineNum, 0);
}

// The checkout prices only a customer holding a place in its own line: one
// that stands at the front spot of another checkout's line, or one that gave
// its place up and still stands there, must not be served (and paid for twice
// or by the wrong checkout).
TEST_F(PaymentTest, OnlyACustomerHoldingAPlaceInThisLineIsPriced) {
  auto other = MakeCheckout(8, 10, {40, 0, 0});
  AIController* elsewhere = QueuedCustomer(other.cashier, corn, 2);
  Frames(2);
  AtCounter(elsewhere);
  EXPECT_FALSE(co.cashier->currentCustomer);
  AIController* left = QueuedCustomer(co.cashier, corn, 2);
  Frames(2);
  left->LeaveLine();
  left->toCashier = true;  // still walking the line's path
  AtCounter(left);
  EXPECT_FALSE(co.cashier->currentCustomer);
  AIController* holder = QueuedCustomer(co.cashier, corn, 2);
  Frames(2);
  AtCounter(holder);
  EXPECT_EQ(co.cashier->currentCustomer.get(), holder);
}

TEST_F(PaymentTest, PatienceDoesNothingToACustomerWhosePaymentRuns) {
  gm->moneyPerPack = 1;  // a long payment: 45 packs over 45 frames
  AIController* ai = QueuedCustomer(co.cashier, corn, 9);
  Seconds(34.9);
  AtCounter(ai);
  co.cashier->playerIsHere = true;
  co.cashier->TakeMoney();
  ASSERT_TRUE(co.cashier->isTaking);
  Seconds(2);
  EXPECT_FALSE(ai->isStealing);
  EXPECT_TRUE(ai->goHome);
  EXPECT_EQ(co.cashier->inLine, 0);
  EXPECT_EQ(co.pile->currentQuantity, 45.0f);
}

TEST_F(PaymentTest, AServedCustomerStillWalkingOutKeepsItsPlaceFree) {
  AIController* a = QueuedCustomer(co.cashier, corn, 1);
  Frames(2);
  AtCounter(a);
  co.cashier->playerIsHere = true;
  co.cashier->TakeMoney();
  Seconds(2);
  AIController* b = QueuedCustomer(co.cashier, corn, 1);
  ASSERT_EQ(co.cashier->inLine, 1);
  Seconds(34);  // a's 35 s run out while it walks to the exit
  EXPECT_FALSE(a->isStealing);
  EXPECT_EQ(co.cashier->inLine, 1);
  EXPECT_EQ(b->lineNum, 0);
}

class StaffingTest : public ShopFixture {
 protected:
  Checkout co{};
  hb::SceneObject* body = nullptr;
  hb::BoxVolume* bodyVolume = nullptr;
  void SetUp() override {
    ShopFixture::SetUp();
    co = MakeCheckout(4);
    body = e.CreateObject("someone");
    bodyVolume = body->AddComponent<hb::BoxVolume>();
  }
};

TEST_F(StaffingTest, TagsDecideWhoStaffsTheCheckout) {
  struct Case {
    const char* tag;
    bool staffed, player;
  } cases[] = {{"Farmer", true, false},
               {"MoneyReciver", true, false},
               {"Player", true, true},
               {"NO", false, false},
               {"Customer", false, false}};
  for (const Case& c : cases) {
    co.cashier->cashierIsHere = false;
    co.cashier->playerIsHere = false;
    co.work->playerInside = false;
    body->SetTag(c.tag);
    co.work->OnTriggerStay(*bodyVolume);
    EXPECT_EQ(co.cashier->cashierIsHere, c.staffed) << c.tag;
    EXPECT_EQ(co.cashier->playerIsHere, c.player) << c.tag;
  }
}

TEST_F(StaffingTest, TheSleepingCashierStopsTheCheckoutUnlessThePlayerStandsThere) {
  body->SetTag("MoneyReciver");
  co.work->OnTriggerStay(*bodyVolume);
  ASSERT_TRUE(co.cashier->cashierIsHere);
  body->SetTag("NO");
  co.work->OnTriggerStay(*bodyVolume);
  EXPECT_FALSE(co.cashier->cashierIsHere);

  hb::SceneObject* player = e.CreateObject("Player");
  player->SetTag("Player");
  auto* pv = player->AddComponent<hb::BoxVolume>();
  co.work->OnTriggerStay(*pv);
  co.work->OnTriggerStay(*bodyVolume);  // still asleep
  EXPECT_TRUE(co.cashier->playerIsHere);
  co.work->OnTriggerExit(*pv);
  Frames(1);
  EXPECT_FALSE(co.cashier->playerIsHere);
  EXPECT_FALSE(co.cashier->cashierIsHere);
}

TEST_F(StaffingTest, ACashierSwitchedOffOrRemovedNoLongerStaffs) {
  body->SetTag("Farmer");
  co.work->OnTriggerStay(*bodyVolume);
  body->SetActive(false);
  Frames(1);
  EXPECT_FALSE(co.cashier->cashierIsHere);
  body->SetActive(true);
  co.work->OnTriggerStay(*bodyVolume);
  e.DestroyImmediate(body);
  Frames(1);
  EXPECT_FALSE(co.cashier->cashierIsHere);
}

}  // namespace
