#include <algorithm>

#include "GoodsFixture.h"
#include "game/goods/ParabolicMovement.h"
#include "platform/tween/Tween.h"

namespace goods_test {
namespace {

using CartTest = GoodsFixture;

TEST_F(CartTest, FillLimitIsATotalAndNeverPassesTheSlots) {
  struct Case {
    int held, limit, slots, pile;
    int expectItems, expectPileLeft;
  };
  // 3 held, limit 5: only slots 3 and 4; a limit beyond the slots fills every slot;
  // a pile of 2 with room for 10 gives 2.
  for (Case c : {Case{3, 5, 10, 20, 5, 18}, Case{0, 50, 4, 10, 4, 6}, Case{0, 10, 10, 2, 2, 0}}) {
    Cart* cart = MakeCart("Cart", c.slots);
    for (int i = 0; i < c.held; ++i) Give(cart, world::kCorn, i);
    Stack* pile = MakePile(world::kCorn, c.pile, 4);
    cart->Add(pile, c.limit);
    EXPECT_TRUE(cart->taking);
    Seconds(2);
    EXPECT_EQ(Occupied(cart), c.expectItems) << c.held << "/" << c.limit;
    EXPECT_EQ(int(cart->cart.size()), c.expectItems);
    EXPECT_EQ(cart->inCart, c.expectItems);
    EXPECT_EQ(pile->currentQuantity, c.expectPileLeft);
    EXPECT_FALSE(cart->taking);
    EXPECT_TRUE(cart->objectUsingCart.empty());
    e.DestroyImmediate(cart->object());
    e.DestroyImmediate(pile->object());
  }
}

TEST_F(CartTest, FillMovesOneItemEveryStepAndCountsDropOnDeparture) {
  Cart* cart = MakeCart("Cart", 10);
  Stack* pile = MakePile(world::kTomato, 6, 6);
  cart->Add(pile, 10);
  // The first item leaves inside the call.
  EXPECT_EQ(pile->currentQuantity, 5);
  EXPECT_EQ(cart->cart.size(), 1u);
  EXPECT_EQ(CountNamed("pickup"), 2);  // two overlapping pick-up sounds per item
  Frames(3);                           // 0.05 s
  EXPECT_EQ(pile->currentQuantity, 4);
  EXPECT_EQ(cart->cart.size(), 2u);
  Seconds(1);
  EXPECT_EQ(pile->currentQuantity, 0);
  EXPECT_EQ(Occupied(cart), 6);
  // Landed items rest on their slot's origin.
  for (int i = 0; i < 6; ++i) {
    hb::Vec3 d = cart->CartPos[size_t(i)]->child(0)->transform.localPosition;
    EXPECT_LT(d.Length(), 1e-3f) << i;
  }
}

TEST_F(CartTest, InCartLagsTheListByOneStep) {
  Cart* cart = MakeCart("Cart", 10);
  Stack* pile = MakePile(world::kCorn, 3, 3);
  cart->Add(pile, 10);
  EXPECT_EQ(cart->cart.size(), 1u);
  EXPECT_EQ(cart->inCart, 0);
  Frames(6);  // third item added; its step has not ended
  EXPECT_EQ(cart->cart.size(), 3u);
  EXPECT_EQ(cart->inCart, 2);
  Frames(3);
  EXPECT_EQ(cart->inCart, 3);
}

TEST_F(CartTest, TheLockRefusesASecondTransfer) {
  Cart* cart = MakeCart("Cart", 10);
  Shelf* shelf = MakeShelf(world::kCorn, 0, 4);
  Stack* pile = MakePile(world::kCorn, 10, 4);
  Give(cart, world::kCorn, 0);
  Give(cart, world::kCorn, 1);
  ASSERT_TRUE(cart->Remove("Shelf1", world::kCorn, shelf->matPlace.get(), 10000, true, shelf));
  cart->Add(pile, 10);  // ignored: unloading
  EXPECT_EQ(pile->currentQuantity, 10);
  EXPECT_FALSE(cart->Remove("Other", world::kCorn, shelf->matPlace.get(), 10000, true, shelf));
  Seconds(2);
  EXPECT_FALSE(cart->taking);

  cart->Add(pile, 10);
  EXPECT_FALSE(cart->Remove("Shelf1", world::kCorn, shelf->matPlace.get(), 10000, true, shelf));
  Seconds(2);
  EXPECT_EQ(Occupied(cart), 10);
}

TEST_F(CartTest, UnloadTakesOnlyTheMatchingItemsInStackOrder) {
  Cart* cart = MakeCart("Cart", 10);
  Shelf* shelf = MakeShelf(3, 0, 4);
  hb::SceneObject* bottom = Give(cart, 3, 0);
  hb::SceneObject* five = Give(cart, 5, 1);
  hb::SceneObject* third = Give(cart, 3, 2);
  MatPlace* mp = shelf->matPlace.get();
  ASSERT_TRUE(cart->Remove(shelf->object()->name, 3, mp, 10000, true, shelf));
  Frames(3);  // first step: the bottom item leaves, the 5 drops to slot 0
  EXPECT_EQ(bottom->parent(), mp->pos[0].get());
  EXPECT_EQ(cart->CartPos[0]->child(0), five);
  EXPECT_EQ(cart->CartPos[1]->child(0), third);
  EXPECT_EQ(mp->currentQuantity, 1);     // the drop place counts at departure
  EXPECT_EQ(shelf->currentQuantity, 0);  // the shelf counts on landing
  Frames(3);
  EXPECT_EQ(third->parent(), mp->pos[0].get());
  EXPECT_EQ(mp->currentQuantity, 2);
  Seconds(0.6);
  EXPECT_EQ(shelf->currentQuantity, 0);  // still flying (0.75 s)
  Seconds(0.3);
  EXPECT_EQ(shelf->currentQuantity, 2);
  Frames(1);
  ASSERT_EQ(cart->cart.size(), 1u);
  EXPECT_EQ(cart->cart[0].get(), five);
  EXPECT_EQ(SlotProduct(cart, 0), 5);
  EXPECT_FALSE(cart->taking);
  EXPECT_EQ(mp->pos[0]->childCount(), 0);  // destroyed on landing
}

// Two carriers unloading into one drop place in the same frame: both items
// land together and both must go, leaving no stray item at the drop point.
TEST_F(CartTest, TwoItemsLandingInOneFrameAreBothDestroyed) {
  Cart* a = MakeCart("CartA", 4, {0, 0, 0});
  Cart* b = MakeCart("CartB", 4, {0, 0, 0});
  Shelf* shelf = MakeShelf(world::kCorn, 0, 4);
  Give(a, world::kCorn, 0);
  Give(b, world::kCorn, 0);
  MatPlace* mp = shelf->matPlace.get();
  ASSERT_TRUE(a->Remove(shelf->object()->name, world::kCorn, mp, 10000, true, shelf));
  ASSERT_TRUE(b->Remove(shelf->object()->name, world::kCorn, mp, 10000, true, shelf));
  Seconds(1.5);
  EXPECT_EQ(shelf->currentQuantity, 2);
  EXPECT_EQ(mp->pos[0]->childCount(), 0);
  Seconds(1);
  EXPECT_EQ(mp->pos[0]->childCount(), 0);
  EXPECT_TRUE(a->cart.empty() && b->cart.empty());
}

TEST_F(CartTest, AnUnloadThatFindsNothingStillPlaysOneDrop) {
  Cart* cart = MakeCart("Cart", 10);
  Shelf* shelf = MakeShelf(world::kCorn, 0, 4);
  Give(cart, world::kTomato, 0);
  ASSERT_TRUE(cart->Remove("Shelf", world::kCorn, shelf->matPlace.get(), 10000, true, shelf));
  EXPECT_TRUE(cart->taking);
  Frames(2);
  EXPECT_EQ(CountNamed("drop"), 0);
  Frames(1);
  EXPECT_EQ(CountNamed("drop"), 1);
  EXPECT_FALSE(cart->taking);
  EXPECT_TRUE(cart->objectUsingCart.empty());
  Seconds(0.5);
  EXPECT_EQ(CountNamed("drop"), 1);
  EXPECT_EQ(cart->cart.size(), 1u);
}

TEST_F(CartTest, AKeepingDropPlaceTakesAtMostItsFreeSlots) {
  Cart* cart = MakeCart("Cart", 10);
  for (int i = 0; i < 8; ++i) Give(cart, world::kWheat, i);
  hb::SceneObject* factory = e.CreateObject("Bakery");
  MatPlace* mp = MakeMatPlace(factory, 6);
  for (int i = 0; i < 2; ++i)  // two inputs already waiting
    hb::Instantiate(world::GoodsById(world::kWheat)->itemTemplate, mp->pos[size_t(i)].get());
  ASSERT_TRUE(cart->Remove("Bakery", world::kWheat, mp, 100, false, nullptr));
  Seconds(2);
  EXPECT_EQ(cart->cart.size(), 4u);
  EXPECT_EQ(mp->currentQuantity, 4);
  for (int i = 2; i < 6; ++i) {
    hb::SceneObject* item = mp->pos[size_t(i)]->child(0);
    ASSERT_NE(item, nullptr);
    // kept, turned 90° about its own forward axis
    hb::Vec3 up = item->transform.up();
    EXPECT_NEAR(std::abs(up.x), 1.0f, 1e-3f) << i;
    EXPECT_LT(item->transform.localPosition.Length(), 1e-3f);
  }
  EXPECT_FALSE(cart->taking);
}

// The drop place settles its items on every unload step; an item still on its
// arc must be left to its flight, not snapped onto the slot.
TEST_F(CartTest, ItemsStillFlyingToTheDropPlaceAreNotSnapped) {
  Cart* cart = MakeCart("Cart", 4);
  for (int i = 0; i < 3; ++i) Give(cart, world::kWheat, i);
  hb::SceneObject* factory = e.CreateObject("Bakery");
  factory->transform.SetPosition({0, 0, 8});
  MatPlace* mp = MakeMatPlace(factory, 4);
  ASSERT_TRUE(cart->Remove("Bakery", world::kWheat, mp, 100, false, nullptr));
  Frames(3);  // the first item leaves at 0.05 s, and the place is settled at once
  hb::SceneObject* first = mp->pos[0]->child(0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(hb::Tweens::IsTweening(first));
  // Still by the cart, 8 units away: a snapped item would start its arc on the slot.
  EXPECT_GT((first->transform.position() - mp->pos[0]->transform.position()).Length(), 6.0f);
  Seconds(1);
  EXPECT_LT(first->transform.localPosition.Length(), 1e-3f);
}

TEST_F(CartTest, ClearDuringAFillEmptiesTheStackButTheFillGoesOn) {
  Cart* cart = MakeCart("Cart", 10);
  Stack* pile = MakePile(world::kCorn, 10, 4);
  cart->Add(pile, 4);
  Frames(4);
  ASSERT_EQ(cart->cart.size(), 2u);
  cart->Clear();
  EXPECT_EQ(cart->inCart, 0);
  EXPECT_TRUE(cart->taking);  // Clear does not touch the lock
  Seconds(1);
  // the fill went on with slots 2 and 3 (its limit is 4); compaction then
  // brought both items down to the bottom
  EXPECT_EQ(Occupied(cart), 2);
  EXPECT_EQ(cart->inCart, 2);
  EXPECT_EQ(cart->CartPos[0]->childCount(), 1);
  EXPECT_EQ(cart->CartPos[1]->childCount(), 1);
  EXPECT_EQ(pile->currentQuantity, 6);
  EXPECT_FALSE(cart->taking);
}

TEST_F(CartTest, DeactivatingTheCarrierMidTransferReleasesTheLock) {
  Cart* cart = MakeCart("Player", 10);
  Stack* pile = MakePile(world::kCorn, 20, 4);
  cart->Add(pile, 10);
  Frames(4);
  ASSERT_TRUE(cart->taking);
  cart->object()->SetActive(false);  // boarding the car
  EXPECT_FALSE(cart->taking);
  EXPECT_TRUE(cart->objectUsingCart.empty());
  const int32_t left = pile->currentQuantity;
  Seconds(1);
  EXPECT_EQ(pile->currentQuantity, left);  // the fill ended with the object
  cart->object()->SetActive(true);
  cart->Add(pile, 10);
  Seconds(1);
  EXPECT_EQ(Occupied(cart), 10);
}

TEST_F(CartTest, TheLockListsTheFillersOwnNameAndTheUnloadersName) {
  Cart* cart = MakeCart("Porter", 10);
  Shelf* shelf = MakeShelf(world::kCorn, 0, 4);
  Stack* pile = MakePile(world::kCorn, 2, 2);
  cart->Add(pile, 10);
  EXPECT_EQ(cart->objectUsingCart, (std::vector<std::string>{"Porter"}));
  Seconds(1);
  EXPECT_TRUE(cart->objectUsingCart.empty());
  ASSERT_TRUE(cart->Remove("CornShelf", world::kCorn, shelf->matPlace.get(), 10000, true, shelf));
  EXPECT_EQ(cart->objectUsingCart, (std::vector<std::string>{"CornShelf"}));
  Seconds(2);
  EXPECT_TRUE(cart->objectUsingCart.empty());

  // A listed name refuses on its own, even with `taking` false: the fill by
  // the cart's own name, an unload by the caller's name only.
  Give(cart, world::kCorn, 0);
  cart->objectUsingCart = {"Porter"};
  pile->currentQuantity = 5;
  cart->Add(pile, 10);
  EXPECT_EQ(pile->currentQuantity, 5);
  EXPECT_TRUE(cart->Remove("CornShelf", world::kCorn, shelf->matPlace.get(), 10000, true, shelf));
  // Releasing removes the first occurrence of its own name and leaves the other.
  EXPECT_EQ(cart->objectUsingCart, (std::vector<std::string>{"Porter", "CornShelf"}));
  Seconds(2);
  EXPECT_EQ(cart->objectUsingCart, (std::vector<std::string>{"Porter"}));
  EXPECT_FALSE(cart->taking);
  EXPECT_FALSE(cart->Remove("Porter", world::kCorn, shelf->matPlace.get(), 10000, true, shelf));
}

TEST_F(CartTest, FillSourcesLimitsAndFlightTimesByKind) {
  struct Case {
    const char* kind;
    int need;
    int expectItems;
    float flight;  // seconds until the first item has left the path
  };
  for (Case c : {Case{"Add", 10, 3, 0.3f}, Case{"AiAdd", 2, 2, 0.5f}, Case{"FarmerAdd", 2, 2, 0.5f}}) {
    Cart* cart = MakeCart("Cart", 8);
    Stack* pile = MakePile(world::kMilk, 3, 2, {6, 0, 0});
    pile->pos[0]->transform.localPosition = {0, 0, 3};  // the pile's first child stands apart
    Shelf* shelf = MakeShelf(world::kMilk, 3, 2, {-6, 0, 0});
    const std::string kind = c.kind;
    if (kind == "Add") cart->Add(pile, c.need);
    if (kind == "AiAdd") cart->AiAdd(shelf, c.need);
    if (kind == "FarmerAdd") cart->FarmerAdd(pile, c.need);
    ASSERT_EQ(cart->cart.size(), 1u) << kind;
    hb::SceneObject* first = cart->cart[0].get();
    // The item starts at its source: the pile, the shelf, or the pile's first child.
    const hb::Vec3 from = kind == "AiAdd" ? hb::Vec3{-6, 0, 0} : kind == "Add" ? hb::Vec3{6, 0, 0} : hb::Vec3{6, 0, 3};
    EXPECT_LT(hb::Distance(first->transform.position(), from), 1e-3f) << kind;
    Seconds(c.flight - 0.05);
    EXPECT_TRUE(hb::Tweens::IsTweening(first)) << kind;
    Seconds(0.2);  // the flight and the 0.1 s settle into the slot
    EXPECT_FALSE(hb::Tweens::IsTweening(first)) << kind;
    Seconds(1);
    EXPECT_EQ(Occupied(cart), c.expectItems) << kind;
    EXPECT_EQ((kind == "AiAdd" ? shelf->currentQuantity : pile->currentQuantity), 3 - c.expectItems) << kind;
    e.DestroyImmediate(cart->object());
    e.DestroyImmediate(pile->object());
    e.DestroyImmediate(shelf->object());
  }
}

TEST_F(CartTest, AnUnloadRunsAtMostMaxSteps) {
  Cart* cart = MakeCart("Cart", 10);
  Shelf* shelf = MakeShelf(world::kCorn, 0, 4);
  for (int i = 0; i < 5; ++i) Give(cart, world::kCorn, i);
  ASSERT_TRUE(cart->Remove("Plot", world::kCorn, shelf->matPlace.get(), 2, true, nullptr));
  Seconds(2);
  EXPECT_EQ(cart->cart.size(), 3u);
  EXPECT_EQ(shelf->matPlace->currentQuantity, 2);
  EXPECT_EQ(shelf->currentQuantity, 0);  // no shelf given: nothing counts on landing
  EXPECT_EQ(CountNamed("drop"), 2);
  EXPECT_FALSE(cart->taking);
}

TEST_F(CartTest, ArcPeaksTwiceTheHeightAboveTheMidpoint) {
  hb::Vec3 c = ParabolicControlPoint({0, 0, 0}, {4, 2, -6}, 1.5f);
  EXPECT_FLOAT_EQ(c.x, 2);
  EXPECT_FLOAT_EQ(c.y, 1 + 3);
  EXPECT_FLOAT_EQ(c.z, -3);
  hb::SceneObject* o = e.CreateObject("Flyer");
  bool done = false;
  float top = 0;
  ParabolicMovement(o, {4, 0, 0}, 0.5f, 1.0f, [&] { done = true; });
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    top = std::max(top, o->transform.position().y);
  }
  EXPECT_TRUE(done);
  EXPECT_NEAR(top, 2.0f, 0.15f);
  // Out-quad: halfway through the time the object is three quarters along.
  hb::SceneObject* q = e.CreateObject("Eased");
  ParabolicMovement(q, {8, 0, 0}, 0.6f, 0.0f);
  Seconds(0.3);
  EXPECT_NEAR(q->transform.position().x, 6.0f, 0.35f);
  EXPECT_LT(hb::Distance(o->transform.position(), {4, 0, 0}), 1e-3f);
}

}  // namespace
}  // namespace goods_test
