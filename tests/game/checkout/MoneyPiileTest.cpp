// The money pile's display, its landing points and the player's collection.
#include "game/npc/ShopFixture.h"
#include "game/player/PlayerControl.h"

using shoptest::ShopFixture;

namespace {

// Drives a pile of ten slots by writing its quantity or landing index directly, then letting
// frames pass or calling an index method, and compares which packs are lit. The display works
// toward the quantity over several frames, so the tests sample it frame by frame. The collection
// tests reuse the same pile with a player and read the gain from the game manager's money.
class MoneyPileTest : public ShopFixture {
 protected:
  MoneyPiile* pile = nullptr;
  void SetUp() override {
    ShopFixture::SetUp();
    pile = MakePile(10);
    Frames(1);
  }
  std::vector<bool> Shown() {
    std::vector<bool> out;
    for (auto& s : pile->pos) out.push_back(s->child(0)->activeSelf());
    return out;
  }
};

TEST_F(MoneyPileTest, EveryNewPackAppearsOnItsOwnFrameAndSurplusVanishesAtOnce) {
  ASSERT_EQ(pile->ShownCount(), 0);
  // At ten a pack, 35 is three full packs and a started one, and the started one takes a slot too:
  // four. The two extra frames show that the count stops there.
  pile->currentQuantity = 35;
  std::vector<int32_t> perFrame;
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    perFrame.push_back(pile->ShownCount());
  }
  EXPECT_EQ(perFrame, (std::vector<int32_t>{1, 2, 3, 4, 4, 4}));
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true, false, false, false, false, false, false}));

  pile->currentQuantity = 12;
  Frames(1);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
}

TEST_F(MoneyPileTest, MoreThanTheSlotsHoldIsShownFullAndKeepsItsIndexWhileShrinking) {
  pile->currentQuantity = 250;
  Frames(15);
  EXPECT_EQ(pile->ShownCount(), 10);
  pile->nextIndex = 9;
  pile->UpdateNextPos(false);
  EXPECT_EQ(pile->nextIndex, 9);
  // Fifty fills only five slots, so the call now steps back, but by one slot (9 to 8), not
  // straight to the first empty one.
  pile->currentQuantity = 50;
  pile->UpdateNextPos(false);
  EXPECT_EQ(pile->nextIndex, 8);
}

TEST_F(MoneyPileTest, LandingPointsClimbToTheLastSlotAndStay) {
  std::vector<int32_t> slots;
  // No frame runs in this loop; the display pass would pull the index of an empty pile back to 0.
  for (int i = 0; i < 12; ++i) {
    pile->UpdateNextPos(true);
    for (int32_t s = 0; s < 10; ++s)
      if (pile->nextPos == pile->pos[s]->transform.position()) slots.push_back(s);
  }
  EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}));
  EXPECT_EQ(pile->nextIndex, 9);
}

TEST_F(MoneyPileTest, RecalculatePointsAtTheFirstEmptySlot) {
  // The slots are lit by hand and the quantity is left alone, so the result of 5 comes from what
  // is shown.
  for (int i = 0; i < 5; ++i) pile->pos[i]->child(0)->SetActive(true);
  pile->ReCalculatePos();
  EXPECT_EQ(pile->nextIndex, 5);
}

TEST_F(MoneyPileTest, NegativeAmountIsResetAtTheEndOfTheFrame) {
  pile->currentQuantity = -4;
  Frames(1);
  EXPECT_EQ(pile->currentQuantity, 0.0f);
  EXPECT_EQ(pile->ShownCount(), 0);
}

class CollectTest : public MoneyPileTest {
 protected:
  PlayerControl* player = nullptr;
  void SetUp() override {
    MoneyPileTest::SetUp();
    hb::SceneObject* p = e.CreateObject("Player");
    p->SetTag("Player");
    player = p->AddComponent<PlayerControl>();
    gm->money = 0;
    Frames(1);
  }
  // One collection step per frame while the player stands on the pile.
  std::vector<float> Collect(int frames) {
    std::vector<float> gains;
    for (int i = 0; i < frames; ++i) {
      float before = gm->money;
      // The gain spans both the call and the frame after it, so money credited in either counts
      // for this step.
      player->TakeMyMoney(pile);
      Frames(1);
      gains.push_back(gm->money - before);
    }
    return gains;
  }
};

TEST_F(CollectTest, OnePackPerStepWithTheRestLast) {
  pile->currentQuantity = 37;
  EXPECT_EQ(Collect(5), (std::vector<float>{10, 10, 10, 7, 0}));
  EXPECT_EQ(pile->currentQuantity, 0.0f);
}

TEST_F(CollectTest, MoneyBeyondWhatTheSlotsShowGoesToThePlayerAtOnce) {
  // Ten slots show 100, so the first step brings the surplus 50 plus a pack of 10, the second only
  // a pack: 150 - 60 - 10 = 80.
  pile->currentQuantity = 150;
  EXPECT_EQ(Collect(2), (std::vector<float>{60, 10}));
  EXPECT_EQ(pile->currentQuantity, 80.0f);
}

TEST_F(CollectTest, NothingIsCollectedWhileTheCheckoutPays) {
  auto co = MakeCheckout(2);
  player->cashier = co.cashier;
  co.cashier->isTaking = true;
  pile->currentQuantity = 30;
  EXPECT_EQ(Collect(2), (std::vector<float>{0, 0}));
}

}  // namespace

// An empty pile runs the display pass each frame without a routine; the pass
// still ends by pulling the landing point back to the first empty slot.
TEST_F(MoneyPileTest, AnEmptyPilePullsItsLandingPointBackEachFrame) {
  pile->currentQuantity = 30;
  Frames(4);
  ASSERT_EQ(pile->nextIndex, 3);
  pile->currentQuantity = 0;
  pile->nextIndex = 7;
  Frames(1);
  EXPECT_EQ(pile->ShownCount(), 0);
  EXPECT_EQ(pile->nextIndex, 0);
  // No pack is left to hide this time, so the reset cannot depend on a change in the display.
  pile->nextIndex = 5;
  Frames(1);
  EXPECT_EQ(pile->nextIndex, 0);
}
