// Farm workers' naps: when they fall asleep, what sleeping does to the
// worker and the place it stood on, the slap, and the untracked first timers.
#include "WorkerFixture.h"

namespace worker_test {
namespace {

class WorkerSleepTest : public WorkerFixture {
 protected:
  // Seconds until the worker is asleep (from now), or -1 within `limit`.
  // Long waits step 1/20 s frames: the nap times are checked to that.
  double UntilAsleep(AIController* ai, double limit) {
    const double t0 = hb::Time::time();
    for (double t = 0; t < limit && ai->kaam; t += 0.05) e.Frame(0.05);
    return ai->kaam ? -1 : hb::Time::time() - t0;
  }
};

// Asleep 100 to 300 s after its first frame, and again 100 to 300 s after
// each slap; asleep it stands still with its volume off and its effect on.
TEST_F(WorkerSleepTest, NapsAfterOneToFiveMinutesAndAgainAfterASlap) {
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    hb::Random::Seed(seed);
    AIController* ai = MakeWorker(true, "Farm" + std::to_string(seed));
    Frames(1);
    const double first = UntilAsleep(ai, 320);
    EXPECT_GE(first, 100 - 0.06);
    EXPECT_LE(first, 300 + 0.06);
    EXPECT_TRUE(ai->animator->GetBool("Sleeping"));
    EXPECT_FALSE(ai->cps->enabled());
    EXPECT_TRUE(ai->sleep->isPlaying());

    e.RunFor(20, 0.05);
    EXPECT_FALSE(ai->kaam) << "nobody wakes it but a slap";
    ai->doit();
    EXPECT_TRUE(ai->kaam);
    EXPECT_FALSE(ai->animator->GetBool("Sleeping"));
    EXPECT_TRUE(ai->cps->enabled());
    EXPECT_FALSE(ai->sleep->isEmitting());
    EXPECT_EQ(ai->slapped, 1);
    const double again = UntilAsleep(ai, 320);
    EXPECT_GE(again, 100 - 0.06);
    EXPECT_LE(again, 300 + 0.06);
    hb::Destroy(ai->object());
    Frames(1);
  }
}

// A sleeper leaves the plot's volume: the plot lets it go and its clock
// stops; the job it was on is forgotten, and awake again it chooses afresh.
TEST_F(WorkerSleepTest, ASleeperIsReleasedByItsPlotWhoseClockStops) {
  FarmSlot* plot = MakePlot(MakeFarmPile(world::kCorn, 0, {10, 0, 0}), {0, 0, -8});
  AIController* ai = MakeWorker(true);
  Seconds(kStartUp);
  Place(ai, plot->transform().position());
  Seconds(0.8);
  ASSERT_EQ(plot->workingFarmer.get(), ai->object());
  ai->StopFarmerWork();
  Frames(2);
  EXPECT_FALSE(plot->workingFarmer);
  const float clock = plot->time;
  Seconds(5);
  EXPECT_EQ(plot->time, clock);
  EXPECT_EQ(plot->farmStatus, 0);
  EXPECT_FALSE(ai->tool->activeSelf());
  EXPECT_FALSE(ai->animator->GetBool("Work"));

  ai->doit();
  Seconds(2.5);
  EXPECT_EQ(plot->farmStatus, 1) << "awake, it takes the plot again and plants it";
}

// A hired hand stands inside the area that hires it, which is switched off
// from the first frame until it opens; opened, the worker surveys its places
// and naps as if that were its first frame.
TEST_F(WorkerSleepTest, AWorkerSwitchedOffAndOnAgainTakesUpWorkAndNaps) {
  hb::SceneObject* area = e.CreateObject("Area");
  AIController* ai = MakeWorker(true);
  ai->object()->SetParent(area, true);
  Frames(2);
  area->SetActive(false);
  Seconds(1);
  FarmSlot* plot = MakePlot(MakeFarmPile(world::kCorn, 0, {10, 0, 0}), {0, 0, -8});
  area->SetActive(true);
  Seconds(kStartUp);
  EXPECT_EQ(ai->currentFarmWorkingOn.get(), plot) << "its survey runs again";
  const double asleep = UntilAsleep(ai, 320);
  EXPECT_GE(asleep, 100 - kStartUp - 0.06);
  EXPECT_LE(asleep, 300 + 0.06);
}

// The first timers are not kept: a worker started twice (its own first
// frame, then the ad pad that hired it) falls asleep on each of them, and a
// slap does not cancel one that has not fired yet.
TEST_F(WorkerSleepTest, AWorkerStartedTwiceKeepsBothFirstTimers) {
  hb::Random::Seed(4);
  AIController* ai = MakeWorker(true);
  Frames(1);
  ai->getitstart();
  const double first = UntilAsleep(ai, 320);
  ASSERT_GT(first, 0);
  ai->doit();
  // A slap arms a timer of at least 100 s; the second first timer fires sooner.
  const double second = UntilAsleep(ai, 99);
  EXPECT_GT(second, 0) << "asleep again within 100 s of the slap";
}

}  // namespace
}  // namespace worker_test
