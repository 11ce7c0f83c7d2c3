// Farm workers and shippers on a small farm: what the surveys queue, which
// job a worker takes first, what a shipper chooses, and where idle shippers
// wait.
#include <algorithm>
#include <set>

#include "WorkerFixture.h"

namespace worker_test {
namespace {

using world::kBread;
using world::kCorn;
using world::kEgg;
using world::kWheat;

class WorkerTest : public WorkerFixture {};

// Two plots and a factory waiting for wheat, none of it carried: one unit per
// plot and ten for the factory are queued, and the worker loads them in one
// go at the pile, as many as its stack holds.
TEST_F(WorkerTest, FarmWorkerQueuesOnePerPlotTenPerFactoryAndLoadsWhatItsStackHolds) {
  Stack* wheat = MakeFarmPile(kWheat, 16, {10, 0, 0});
  Stack* corn = MakeFarmPile(kCorn, 0, {10, 0, 10});
  for (float x : {-6.0f, -3.0f}) {
    FarmSlot* plot = MakePlace("Plot", {x, 0, -8}, kCorn, {kWheat}, 4, corn);
    plot->isFarm = true;
  }
  FarmSlot* bakery = MakePlace("Bakery", {0, 0, -8}, kBread, {kWheat}, 1, MakeFarmPile(kBread, 0, {10, 0, -20}));
  bakery->isFactory = true;
  AIController* ai = MakeWorker(true, "Farm", 8);
  Frames(2);
  EXPECT_EQ(ai->numberOfMats, std::vector<int32_t>(12, kWheat));
  EXPECT_EQ(ai->currentWorkingFarms.size(), 3u);

  Seconds(kStartUp);
  ASSERT_TRUE(ai->takingMat) << "with nothing carried it fetches the material first";
  EXPECT_EQ(ai->destination.get(), wheat->object());
  EXPECT_EQ(ai->currentMatNeeded, kWheat);

  Place(ai, wheat->transform().position());
  Seconds(1.5);
  EXPECT_EQ(ai->Carried(), 8) << "12 wanted, 8 slots";
  EXPECT_EQ(wheat->currentQuantity, 8);
  EXPECT_FALSE(ai->takingMat);
  EXPECT_TRUE(ai->working) << "then it carries the wheat to a place waiting for it";
  ASSERT_TRUE(ai->currentFarmWorkingOn);
  EXPECT_EQ(ai->currentFarmWorkingOn->materialsNeeded.front(), kWheat);
}

// Planting and feeding come first, and a worker harvests only with an empty
// stack.
struct HarvestCase {
  const char* what;
  bool emptyPlotToo;
  bool carrying;
  bool harvests;
};

class HarvestOrderTest : public WorkerFixture, public ::testing::WithParamInterface<HarvestCase> {};

TEST_P(HarvestOrderTest, HarvestsOnlyWhenNothingNeedsPlantingAndTheStackIsEmpty) {
  const HarvestCase& c = GetParam();
  Stack* pile = MakeFarmPile(kCorn, 0, {10, 0, 0});
  FarmSlot* ripe = MakePlot(pile, {0, 0, -8});
  ripe->farmStatus = 2;
  FarmSlot* empty = c.emptyPlotToo ? MakePlot(pile, {-5, 0, -8}) : nullptr;
  AIController* ai = MakeWorker(true);
  if (c.carrying) Give(ai->cart.get(), kEgg, 0);
  Seconds(kStartUp + 0.5);
  EXPECT_EQ(ai->harvesting, c.harvests);
  if (c.harvests) {
    EXPECT_EQ(ai->currentHarvestingFarm.get(), ripe);
  }
  if (empty) {
    EXPECT_TRUE(ai->working);
    EXPECT_EQ(ai->currentFarmWorkingOn.get(), empty);
  }
  if (c.carrying) {
    EXPECT_EQ(ai->Carried(), 1) << "with no place waiting it keeps standing, goods and all";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HarvestOrderTest,
                         ::testing::Values(HarvestCase{"only a ripe plot", false, false, true},
                                           HarvestCase{"a plot to plant as well", true, false, false},
                                           HarvestCase{"goods on the stack", false, true, false}));

// A pen's feed is never fetched for it; a worker still walks to a pen whose
// feed it happens to carry.
TEST_F(WorkerTest, PenFeedIsNeverQueuedButCarriedFeedIsTakenThere) {
  MakeFarmPile(kCorn, 10, {10, 0, 0});
  FarmSlot* pen = MakePlace("Hen", {0, 0, -8}, kEgg, {kCorn}, 2, MakeFarmPile(kEgg, 0, {10, 0, -10}));
  pen->isCattle = true;
  pen->object()->SetTag("Farm2");
  AIController* ai = MakeWorker(true, "Farm2");
  Seconds(kStartUp + 0.5);
  EXPECT_EQ(ai->currentWorkingFarms.size(), 1u);
  EXPECT_TRUE(ai->numberOfMats.empty());
  EXPECT_FALSE(ai->takingMat);
  EXPECT_FALSE(ai->working);

  Give(ai->cart.get(), kCorn, 0);
  Frames(2);
  EXPECT_TRUE(ai->working);
  EXPECT_EQ(ai->currentFarmWorkingOn.get(), pen);
}

// Goods that match no waiting place are thrown away before new work.
TEST_F(WorkerTest, GoodsNoPlaceWaitsForAreThrownAway) {
  Stack* pile = MakeFarmPile(kCorn, 0, {10, 0, 0});
  MakePlot(pile, {0, 0, -8});  // needs nothing
  AIController* ai = MakeWorker(true);
  Give(ai->cart.get(), kEgg, 0);
  Seconds(kStartUp + 0.2);
  EXPECT_EQ(ai->Carried(), 0);
}

// A worker on an empty plot plants it, stands there until it grows, and then
// the flags are clear for the next job; the tool shows only while it works.
TEST_F(WorkerTest, FarmWorkerPlantsThePlotItStandsOn) {
  FarmSlot* plot = MakePlot(MakeFarmPile(kCorn, 0, {10, 0, 0}), {0, 0, -8});
  AIController* ai = MakeWorker(true);
  Seconds(kStartUp);
  ASSERT_TRUE(ai->working);
  Place(ai, plot->transform().position());
  Seconds(0.5);
  EXPECT_EQ(plot->workingFarmer.get(), ai->object());
  EXPECT_TRUE(ai->tool->activeSelf());
  EXPECT_TRUE(ai->animator->GetBool("Work"));
  Seconds(1.5);
  EXPECT_EQ(plot->farmStatus, 1);
  Seconds(0.5);
  EXPECT_FALSE(ai->working);
}

class ShipperTest : public WorkerFixture {};

// Shippers choose among the three piles whose shelves hold least (fewer when
// fewer piles have stock).
struct ChoiceCase {
  std::vector<int32_t> shelfStock;  // of products 1, 2, ... in order
  std::set<int32_t> chosen;
};

class ShipperChoiceTest : public WorkerFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ShipperChoiceTest, ChoosesAmongTheThreeEmptiestShelves) {
  const ChoiceCase& c = GetParam();
  for (size_t i = 0; i < c.shelfStock.size(); ++i) {
    const int32_t id = int32_t(i) + 1;
    MakeFarmPile(id, 5, {10.0f + 4 * float(i), 0, 0});
    MakeShopCorner(id, c.shelfStock[i], {10.0f + 4 * float(i), 0, 20});
  }
  AIController* ai = MakeWorker(false);
  Frames(3);  // the piles find their shelves
  ai->GetAllShelvesAndStacks();
  std::set<int32_t> chosen;
  for (int k = 0; k < 200; ++k) {
    ai->takingMat = false;
    ai->GoToStacks();
    chosen.insert(ai->currentMatNeeded);
  }
  EXPECT_EQ(chosen, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShipperChoiceTest,
                         ::testing::Values(ChoiceCase{{9, 1, 5, 3, 7}, {2, 3, 4}}, ChoiceCase{{6, 2}, {1, 2}}));

// A shipper loads at the pile, walks to the shelf of what it carries, which
// takes the goods; with nothing left to carry it waits at its spot.
TEST_F(ShipperTest, CarriesFromThePileToItsShelfThenWaits) {
  Stack* pile = MakeFarmPile(kCorn, 6, {10, 0, 0});
  Shelf* shelf = MakeShopCorner(kCorn, 0, {-10, 0, 20});
  AIController* ai = MakeWorker(false);
  hb::SceneObject* spot = e.CreateObject("WaitingSpot");
  ai->waitingSpot = spot;
  Seconds(kStartUp);
  ASSERT_TRUE(ai->takingMat);
  Place(ai, pile->transform().position());
  Seconds(1);
  EXPECT_EQ(ai->Carried(), 6);
  EXPECT_TRUE(ai->shipping);
  ASSERT_TRUE(ai->destination);
  EXPECT_EQ(ai->destination->GetComponent<AreaInfo>()->shelf.get(), shelf);
  Place(ai, shelf->transform().position() + hb::Vec3{0, 0, 1});
  Seconds(2.5);
  EXPECT_EQ(shelf->currentQuantity, 6);
  EXPECT_EQ(ai->Carried(), 0);
  EXPECT_EQ(ai->destination.get(), spot) << "the next survey finds no stocked pile";
}

// Goods whose shelf is not open could never be delivered: the shipper leaves
// such a pile alone and waits, instead of standing for good with a load.
TEST_F(ShipperTest, LeavesPilesWhoseShelfIsClosedAlone) {
  MakeFarmPile(kBread, 8, {10, 0, 0});
  MakeShopCorner(kBread, 0, {-10, 0, 20})->object()->SetActive(false);
  AIController* ai = MakeWorker(false);
  hb::SceneObject* spot = e.CreateObject("WaitingSpot");
  ai->waitingSpot = spot;
  Seconds(kStartUp + 0.5);
  EXPECT_FALSE(ai->takingMat);
  EXPECT_EQ(ai->destination.get(), spot);
}

}  // namespace
}  // namespace worker_test
