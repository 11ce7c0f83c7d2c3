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
