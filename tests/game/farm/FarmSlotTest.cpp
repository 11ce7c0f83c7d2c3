// The production cycle of farm places: the phase table of each kind with its
// clocks and who may work, materials, growth, full piles, experience, the
// restore of ready places, and the hand-over and clean-up faults.
#include "FarmFixture.h"
#include "game/farm/PlantPhysic.h"
#include "platform/anim/SwayEffect.h"

namespace farm_test {
namespace {

class FarmSlotTest : public FarmFixture {};

// A plot goes round 0 → 1 → 2 → 0: planted by standing still, growing on its
// own (taking nobody meanwhile), harvested by standing still again.
TEST_F(FarmSlotTest, PlotCycleTakesItsTimesAndItsWorkers) {
  Stack* pile = MakePile(world::kCorn, 0, 16);
  FarmSlot* plot = MakePlot(pile);
  Frames(2);
  PutAt({});
  struct Step {
    double seconds;
    int32_t status;
    bool playerIsWorker;
  };
  // Standing on it all the way through: planted after 1.5 s (and released),
  // not taken while it grows, taken again once ripe, harvested 1.5 s later.
  for (Step s : {Step{1.4, 0, true}, Step{0.2, 1, false}, Step{9.0, 1, false}, Step{1.2, 2, true}, Step{1.2, 2, true},
                 Step{0.5, 0, true}}) {
    Seconds(s.seconds);
    EXPECT_EQ(plot->farmStatus, s.status) << "after a further " << s.seconds << " s";
    EXPECT_EQ(plot->workingFarmer.get() == player(), s.playerIsWorker) << "after a further " << s.seconds << " s";
  }
  Away();
  Seconds(1);
  EXPECT_EQ(pile->currentQuantity, 4);
  EXPECT_EQ(pile->harvested, 4);
  EXPECT_EQ(plot->harvests, 1);
  ASSERT_EQ(expFlights.size(), 1u);
  EXPECT_FLOAT_EQ(expFlights[0].amount, world::GoodsById(world::kCorn)->exp);
  EXPECT_EQ(expFlights[0].start, &player()->transform);
  EXPECT_EQ(CountNamed("Corn"), 16) << "the flying copies are gone, the pile's 16 display items stay";
}

// The progress ring follows the work frame by frame, hides once the place
// is released, and a ring that goes is made again and follows as well.
TEST_F(FarmSlotTest, TheRingFollowsTheWorkAndHidesWhenIdle) {
  FarmSlot* plot = MakePlot(MakePile(world::kCorn, 0, 16));
  Frames(2);
  auto ringShown = [&] {
    hb::Image* img = plot->timeImage.get();
    return img && img->object()->parent()->activeInHierarchy();
  };
  // Planting takes 1.5 s: under a second of it, the ring fills and never empties.
  auto followsTheWork = [&] {
    PutAt({});
    float last = 0;
    int grew = 0;
    for (int f = 0; f < 60; ++f) {
      Frames(1);
      hb::Image* img = plot->timeImage.get();
      if (!img || img->fillAmount < last) return false;
      grew += img->fillAmount > last;
      last = img->fillAmount;
    }
    return ringShown() && grew > 40 && last > 0.5f && last < 1.0f;
  };
  EXPECT_FALSE(ringShown());
  EXPECT_TRUE(followsTheWork());
  Finger(true);  // released: the clock starts again
  Frames(2);
  EXPECT_FALSE(ringShown());
  EXPECT_EQ(plot->timeImage->fillAmount, 0.0f);
  Finger(false);

  hb::SceneObject* ring = plot->timeImage->object()->parent();
  e.DestroyImmediate(ring);
  Frames(1);
  ASSERT_TRUE(plot->timeImage);
  EXPECT_NE(plot->timeImage->object()->parent(), nullptr);
  EXPECT_TRUE(followsTheWork());
}

// An empty plot's clock runs only while the player stands still on it; a
// finger on the screen releases the plot and restarts its clock.
TEST_F(FarmSlotTest, TouchingTheScreenReleasesThePlace) {
  FarmSlot* plot = MakePlot(MakePile(world::kCorn, 0, 16));
  Frames(2);
  PutAt({});
  Seconds(1.0);
  EXPECT_GT(plot->time, 0.9f);
  Finger(true);
  Frames(2);
  EXPECT_FALSE(plot->workingFarmer);
  EXPECT_EQ(plot->time, 0.0f);
  Seconds(2);
  EXPECT_EQ(plot->farmStatus, 0) << "a held finger never advances the clock";
  Finger(false);
  Seconds(1.6);
  EXPECT_EQ(plot->farmStatus, 1);
}

// A pen is fed with what it needs; a factory takes goods while somebody
// stands there and turns one unit into product per growTime only while
// nobody does.
TEST_F(FarmSlotTest, PenAndFactoryCycles) {
  Stack* eggs = MakePile(world::kEgg, 0, 16, {10, 0, 0});
  FarmSlot* pen = MakePlace("Hen", {}, world::kEgg, {world::kCorn}, 2, eggs);
  pen->isCattle = true;
  pen->plantTime = 2;
  pen->growTime = 14;
  Stack* bread = MakePile(world::kBread, 0, 16, {-10, 0, 0});
  FarmSlot* factory = MakePlace("Bakery", {0, 0, 20}, world::kBread, {world::kWheat}, 1, bread);
  factory->isFactory = true;
  factory->plantTime = 0.5f;
  factory->growTime = 4;
  factory->feedMax = 3;
  Frames(2);

  Carry(world::kCorn, 3);
  PutAt({});
  Seconds(2.1);
  EXPECT_EQ(pen->farmStatus, 1);
  Seconds(0.5);
  EXPECT_EQ(cart()->CountOf(world::kCorn), 1) << "feedMax of the two needed went in";
  Away();
  Seconds(14);
  EXPECT_EQ(pen->farmStatus, 2);
  PutAt({});
  Seconds(1.7);
  EXPECT_EQ(pen->farmStatus, 0);
  Away();
  Seconds(1);
  EXPECT_EQ(eggs->currentQuantity, 2);

  cart()->Clear();
  Carry(world::kWheat, 3);
  PutAt({0, 0, 20});
  Seconds(1.0);
  EXPECT_EQ(factory->farmStatus, 1);
  EXPECT_EQ(factory->matPlace->currentQuantity, 3);
  Seconds(6);
  EXPECT_EQ(bread->currentQuantity, 0) << "nothing is processed while somebody stands at the factory";
  Away();
  struct Check {
    double seconds;
    int32_t made;
  };
  // machineTime ran while the player fed it (about 1 s), so the first unit
  // leaves about 3 s after the player does, the others 4 s apart, each
  // landing on the pile half a second later.
  for (Check c : {Check{0.7, 0}, Check{3.3, 1}, Check{3.0, 1}, Check{1.0, 2}, Check{4.0, 3}, Check{6.0, 3}}) {
    Seconds(c.seconds);
    EXPECT_EQ(bread->currentQuantity, c.made) << "after a further " << c.seconds << " s";
  }
  EXPECT_EQ(factory->farmStatus, 0);
  EXPECT_EQ(factory->matPlace->currentQuantity, 0);
}

// Only a stack holding one of the materials may work an empty place.
TEST_F(FarmSlotTest, WorkerNeedsOneOfTheMaterials) {
  FarmSlot* pen = MakePlace("Hen", {}, world::kEgg, {world::kCorn, world::kWheat}, 1, MakePile(world::kEgg, 0, 16));
  pen->isCattle = true;
  Frames(2);
  Carry(world::kTomato, 2);
  PutAt({});
  Seconds(1);
  EXPECT_FALSE(pen->workingFarmer);
  EXPECT_EQ(pen->time, 0.0f);
  Away();
  Frames(2);
  Carry(world::kWheat, 1, 2);
  PutAt({});
  Seconds(0.5);
  EXPECT_EQ(pen->workingFarmer.get(), player());
  EXPECT_GT(pen->time, 0.4f);
}

// Both materials of a two-material place are handed over, each up to
// feedMax, one after the other (the stack takes one hand-over at a time).
TEST_F(FarmSlotTest, EveryMaterialIsHandedOver) {
  FarmSlot* pen = MakePlace("Hen", {}, world::kEgg, {world::kCorn, world::kWheat}, 1, MakePile(world::kEgg, 0, 16));
  pen->isCattle = true;
  pen->feedMax = 2;
  Frames(2);
  Carry(world::kCorn, 3);
  Carry(world::kWheat, 3, 3);
  PutAt({});
  ASSERT_TRUE(RunUntil([&] { return pen->farmStatus == 1; }, 5));
  Seconds(0.5);
  EXPECT_EQ(cart()->CountOf(world::kCorn), 1);
  EXPECT_EQ(cart()->CountOf(world::kWheat), 1);
  EXPECT_EQ(pen->nextMaterial, 0);
}

// Crops grow from 0.375 to 1.5 in the first half, fruits after that.
TEST_F(FarmSlotTest, TreeGrowingScales) {
  FarmSlot* plot = MakePlot(MakePile(world::kCorn, 0, 16));
  plot->farmStatus = 1;
  Frames(1);
  struct Case {
    float t, crop, fruit;
  };
  for (Case c : {Case{2.5f, 0.9375f, 0.1f}, Case{7.5f, 0.9375f, 0.7375f}}) {
    plot->time = c.t;
    plot->TreeGrowing();
    EXPECT_NEAR(plot->products[0]->transform.localScale.x, c.crop, 1e-5f) << "t = " << c.t;
    EXPECT_NEAR(plot->fruits[0]->transform.localScale.y, c.fruit, 1e-5f) << "t = " << c.t;
  }
  plot->noFruit = true;
  plot->time = 5;
  plot->TreeGrowing();
  EXPECT_NEAR(plot->products[0]->transform.localScale.z, 0.625f, 1e-5f);
}

// A harvest onto a full pile moves nothing and waits in phase 3 with nobody
// working it; once the pile has room, the next touch makes it harvestable.
TEST_F(FarmSlotTest, FullPileHoldsTheHarvest) {
  Stack* pile = MakePile(world::kCorn, 16, 16);
  FarmSlot* plot = MakePlot(pile);
  plot->farmStatus = 2;
  Frames(2);
  PutAt({});
  Seconds(2);
  EXPECT_EQ(plot->farmStatus, 3);
  Seconds(1);
  EXPECT_EQ(plot->farmStatus, 3);
  EXPECT_FALSE(plot->workingFarmer);
  EXPECT_EQ(pile->currentQuantity, 16);
  EXPECT_TRUE(expFlights.empty());
  pile->currentQuantity = 10;
  Frames(3);
  EXPECT_EQ(plot->farmStatus, 2);
  Seconds(1.7);
  EXPECT_EQ(plot->farmStatus, 0);
  Away();
  Seconds(1);
  EXPECT_EQ(pile->currentQuantity, 14);
  EXPECT_EQ(expFlights.size(), 1u);
}

TEST_F(FarmSlotTest, HarvestExperienceFallsWithProgress) {
  Stack* pile = MakePile(world::kTomato, 0, 16);
  FarmSlot* plot = MakePlace("Plot", {}, world::kTomato, {}, 1, pile);
  plot->isFarm = true;
  Frames(2);
  const float exp = world::GoodsById(world::kTomato)->exp;
  struct Case {
    int32_t unlocked;
    float factor;
  };
  for (Case c : {Case{17, 1.0f}, Case{18, 0.75f}, Case{34, 0.75f}, Case{35, 0.5f}}) {
    expFlights.clear();
    gm->currentUnlocked = c.unlocked;
    plot->StartRoutine(plot->ToStack());
    Seconds(0.2);
    ASSERT_EQ(expFlights.size(), 1u);
    EXPECT_FLOAT_EQ(expFlights[0].amount, exp * c.factor) << "currentUnlocked " << c.unlocked;
  }
}

// The goods copies in flight go even when their pile disappears meanwhile.
TEST_F(FarmSlotTest, FlyingGoodsGoWhenTheirPileGoes) {
  Stack* pile = MakePile(world::kCorn, 0, 16);
  FarmSlot* plot = MakePlot(pile);
  Frames(2);
  for (auto& p : plot->products) p->SetActive(true);
  const int before = CountNamed("Corn");
  plot->StartRoutine(plot->ToStack());
  Frames(3);
  EXPECT_GT(CountNamed("Corn"), before);
  hb::Destroy(pile->object());
  Seconds(1);
  EXPECT_EQ(CountNamed("Corn"), 0) << "the pile's display items went with it, the flying copies on landing";
}

// A place ready when the game was saved is ready again after a restart, but
// only while the restore window is open.
TEST_F(FarmSlotTest, ReadyPlacesComeBackFromTheRecord) {
  for (float playTime : {2.0f, 4.0f}) {
    SCOPED_TRACE(playTime);
    GameData record;
    record.status = {-1, world::kCorn};
    hb::SettingsStore::Get().SetString("GameData", record.ToJson());
    auto* dm = e.CreateObject("DataManager")->AddComponent<DataManager>();
    FarmSlot* plot = MakePlot(MakePile(world::kCorn, 0, 16));
    FarmSlot* other = MakePlace("Other", {0, 0, 10}, world::kTomato, {}, 1, nullptr);
    other->isFarm = true;
    gm->load = false;
    gm->playTime = playTime;
    Frames(2);
    EXPECT_TRUE(plot->load);
    EXPECT_EQ(plot->farmStatus, playTime < 3 ? 2 : 0);
    EXPECT_EQ(plot->products[0]->activeSelf(), playTime < 3);
    EXPECT_EQ(other->farmStatus, 0);
    // The record's list is written from the live places.
    GameData snap = dm->Snapshot();
    const bool listed = std::find(snap.status.begin(), snap.status.end(), world::kCorn) != snap.status.end();
    EXPECT_EQ(listed, playTime < 3);
    for (hb::SceneObject* o : {dm->object(), plot->object(), other->object()}) hb::Destroy(o);
    Frames(1);
  }
}

// Ripe crops sway; planting straightens them and they stay still while growing.
TEST_F(FarmSlotTest, CropsSwayOnlyWhenRipe) {
  FarmSlot* plot = MakePlot(MakePile(world::kCorn, 0, 16));
  for (auto& p : plot->products) {
    auto* sway = p->child(0)->AddComponent<hb::SwayEffect>();
    p->child(0)->AddComponent<PlantPhysic>()->bonesStimulator = sway;
  }
  hb::SwayEffect* sway = plot->products[0]->child(0)->GetComponent<hb::SwayEffect>();
  Frames(2);
  PutAt({});
  Seconds(1.7);
  ASSERT_EQ(plot->farmStatus, 1);
  EXPECT_FALSE(sway->enabled());
  Seconds(5);
  EXPECT_EQ(plot->products[0]->child(0)->transform.localRotation, hb::Quat::Identity());
  Seconds(5.5);
  ASSERT_EQ(plot->farmStatus, 2);
  EXPECT_TRUE(sway->enabled());
  Seconds(0.5);
  EXPECT_NE(plot->products[0]->child(0)->transform.localRotation, hb::Quat::Identity());
}

}  // namespace
}  // namespace farm_test
