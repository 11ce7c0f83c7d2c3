// The slap buttons: shown only while the player stands at a sleeping hired
// hand, hidden when it is awake or the player walks off; the farm worker's
// button wakes it with the slap sound.
#include "../npc/WorkerFixture.h"
#include "game/player/NewPlayer.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSource.h"

namespace worker_test {
namespace {

class SlapButtonsTest : public WorkerFixture {
 protected:
  UIManager* ui = nullptr;
  hb::AudioSource* shared = nullptr;

  void SetUp() override {
    WorkerFixture::SetUp();
    hb::SceneObject* hud = e.CreateObject("MainUI");
    hb::ConstructionScope scope(e);
    ui = hud->AddComponent<UIManager>();
    ui->SLAPButton = e.CreateObject("SLAPButton", hud);
    ui->cashierslap = e.CreateObject("cashierslap", hud);
    for (SoundManager* sm : hb::FindAll<SoundManager>())
      shared = sm->sound = sm->object()->AddComponent<hb::AudioSource>();
  }
  bool Shown(const hb::Ref<hb::SceneObject>& b) const { return b->activeSelf(); }
};

TEST_F(SlapButtonsTest, FarmWorkersButtonShowsOnlyAtASleeper) {
  AIController* ai = MakeWorker(true, "Farm", 10, {10, 0, 10});
  Frames(2);
  PutAt({10, 0, 10});
  Frames(3);
  EXPECT_EQ(pc->farmertoslap.get(), ai) << "the zone hangs three levels below the worker";
  EXPECT_FALSE(Shown(ui->SLAPButton)) << "awake: no slap";
  ai->StopFarmerWork();
  Frames(2);
  EXPECT_TRUE(Shown(ui->SLAPButton));
  Away();
  Frames(2);
  EXPECT_FALSE(Shown(ui->SLAPButton)) << "walked off";
  PutAt({10, 0, 10});
  Frames(2);
  ASSERT_TRUE(Shown(ui->SLAPButton));
  pc->onbuttonclick();
  EXPECT_TRUE(ai->kaam);
  EXPECT_EQ(ai->slapped, 1);
  ASSERT_TRUE(shared);
  EXPECT_TRUE(shared->isPlaying());
  EXPECT_EQ(shared->clip->name, "slot12");
  Frames(2);
  EXPECT_FALSE(Shown(ui->SLAPButton)) << "awake again";
}

// Two hands close together: the player stands in both zones at once. The
// sleeping one has the button whichever zone the step meets last, and the
// press wakes him, not the hand beside him.
TEST_F(SlapButtonsTest, WhereTwoZonesOverlapTheSleeperHasTheButton) {
  for (bool sleeperFirst : {true, false}) {
    SCOPED_TRACE(sleeperFirst ? "the sleeper's zone met first" : "the sleeper's zone met last");
    const hb::Vec3 at = sleeperFirst ? hb::Vec3{10, 0, 10} : hb::Vec3{-10, 0, -10};
    AIController* first = MakeWorker(true, "Farm", 10, at);
    AIController* second = MakeWorker(true, "Farm", 10, at + hb::Vec3{1.5f, 0, 0});
    AIController* sleeper = sleeperFirst ? first : second;
    AIController* awake = sleeperFirst ? second : first;
    Frames(2);
    PutAt(at + hb::Vec3{0.75f, 0, 0});
    Frames(3);
    EXPECT_FALSE(Shown(ui->SLAPButton)) << "both awake";
    sleeper->StopFarmerWork();
    Frames(2);
    EXPECT_TRUE(Shown(ui->SLAPButton));
    EXPECT_EQ(pc->farmertoslap.get(), sleeper);
    pc->onbuttonclick();
    EXPECT_TRUE(sleeper->kaam);
    EXPECT_EQ(sleeper->slapped, 1);
    EXPECT_EQ(awake->slapped, 0);
    Frames(2);
    EXPECT_FALSE(Shown(ui->SLAPButton)) << "both awake again";
    Away();
    Frames(2);
  }
}

TEST_F(SlapButtonsTest, CashiersButtonShowsOnlyWhileSheSleeps) {
  hb::SceneObject* o = e.CreateObject("HiredCashier");
  o->transform.SetPosition({-10, 0, 10});
  o->markedAsBody = true;
  o->AddComponent<hb::BoxVolume>(hb::Vec3{2, 2, 2});
  NewPlayer* np = o->AddComponent<NewPlayer>();
  Frames(2);
  PutAt({-10, 0, 10});
  Frames(2);
  EXPECT_FALSE(Shown(ui->cashierslap));
  np->StopCashierWork();
  Frames(2);
  EXPECT_TRUE(Shown(ui->cashierslap));
  np->doit();
  Frames(2);
  EXPECT_FALSE(Shown(ui->cashierslap)) << "at work again";
  np->StopCashierWork();
  Frames(2);
  ASSERT_TRUE(Shown(ui->cashierslap));
  Away();
  Frames(2);
  EXPECT_FALSE(Shown(ui->cashierslap)) << "walked off";
}

}  // namespace
}  // namespace worker_test
