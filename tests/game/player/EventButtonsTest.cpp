// The buttons the player's contacts offer: the car offer from level 3, three
// seconds after the player is back on foot; the zombie button while the zombie
// drains, hidden once it sleeps.
#include "../goods/GoodsFixture.h"
#include "game/events/Slap.h"
#include "game/events/ZombieManager.h"
#include "game/player/PlayerControl.h"
#include "game/ui/UIManager.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"

namespace goods_test {
namespace {

class EventButtonsTest : public GoodsFixture {
 protected:
  GameManager* gm = nullptr;
  PlayerControl* pc = nullptr;
  UIManager* ui = nullptr;
  ZombieManager* zombie = nullptr;
  hb::BoxVolume* zombieZone = nullptr;
  hb::BoxVolume* carVolume = nullptr;

  void SetUp() override {
    GoodsFixture::SetUp();
    gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->firstRolled = true;
    gm->money = 100;
    hb::SceneObject* hud = e.CreateObject("MainUI");
    {
      hb::ConstructionScope scope(e);
      ui = hud->AddComponent<UIManager>();
      ui->CarUI = e.CreateObject("CarUI", hud);
      ui->ZombieButton = e.CreateObject("ZombieButton", hud);
    }
    ui->CarUI->SetActive(false);
    hb::SceneObject* p = e.CreateObject("Player");
    p->SetTag("Player");
    p->AddComponent<hb::CharacterMover>();
    pc = p->AddComponent<PlayerControl>();
    hb::SceneObject* z = e.CreateObject("Zombie");
    z->SetTag("Zombie");
    z->transform.SetPosition({40, 0, 0});
    zombieZone = z->AddComponent<hb::BoxVolume>(hb::Vec3{4, 2, 4});
    zombie = z->AddComponent<ZombieManager>();
    e.CreateObject("Slap")->AddComponent<Slap>();
    hb::SceneObject* car = e.CreateObject("PlayerWithCar");
    car->transform.SetPosition({-40, 0, 0});
    carVolume = car->AddComponent<hb::BoxVolume>(hb::Vec3{3, 2, 3});
    Frames(1);
  }
  bool Shown(const hb::Ref<hb::SceneObject>& o) { return o && o->activeSelf(); }
};

TEST_F(EventButtonsTest, TheCarIsOfferedFromLevelThreeThreeSecondsAfterTheControllerStarted) {
  struct Case {
    int32_t level;
    double after;
    bool offered;
  };
  for (Case c : {Case{2, 4, false}, Case{3, 2, false}, Case{3, 4, true}}) {
    ui->CarUI->SetActive(false);
    gm->level = c.level;
    pc->SetEnabled(false);  // back on foot: the wait starts again
    pc->SetEnabled(true);
    Seconds(c.after);
    pc->OnTriggerEnter(*carVolume);
    EXPECT_EQ(Shown(ui->CarUI), c.offered) << c.level << " " << c.after;
  }
}

TEST_F(EventButtonsTest, TheZombieButtonFollowsTheZombiesSleep) {
  pc->OnTriggerEnter(*zombieZone);
  EXPECT_TRUE(Shown(ui->ZombieButton));
  pc->OnTriggerStay(*zombieZone);
  EXPECT_TRUE(Shown(ui->ZombieButton));
  ui->pressedzombie();  // the button's action puts it to sleep
  EXPECT_TRUE(zombie->isPaused);
  pc->OnTriggerStay(*zombieZone);
  EXPECT_FALSE(Shown(ui->ZombieButton));
  // Leaving while it sleeps leaves the button hidden.
  pc->OnTriggerExit(*zombieZone);
  EXPECT_FALSE(Shown(ui->ZombieButton));
  pc->OnTriggerEnter(*zombieZone);
  EXPECT_FALSE(Shown(ui->ZombieButton));
  // Staying while it wakes does not bring the button back; leaving and
  // entering again does.
  Seconds(60.1);
  ASSERT_FALSE(zombie->isPaused);
  pc->OnTriggerStay(*zombieZone);
  EXPECT_FALSE(Shown(ui->ZombieButton));
  pc->OnTriggerExit(*zombieZone);
  pc->OnTriggerEnter(*zombieZone);
  EXPECT_TRUE(Shown(ui->ZombieButton));
}

}  // namespace
}  // namespace goods_test
