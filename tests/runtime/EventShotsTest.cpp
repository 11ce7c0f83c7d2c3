// Pictures of the workplace events for a person to look at: the car loaded
// with goods, a thief walking out, the zombie asleep, the terrain's grass.
// Runs only when HB_SHOTS_DIR names a folder to write them to.
#include <gtest/gtest.h>

#include <string>

#include "ShotWindow.h"
#include "game/core/GameManager.h"
#include "game/events/Slap.h"
#include "game/events/ZombieManager.h"
#include "game/goods/Cart.h"
#include "game/npc/AIController.h"
#include "game/player/CamFollow.h"
#include "game/player/PlayerControl.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/Terrain.h"
#include "platform/store/SettingsStore.h"
#include "world/GoodsCatalog.h"
#include "world/Sections.h"

namespace {

TEST(EventShots, WritesThePicturesWhenAsked) {
  const std::string dir = shots_test::ShotsDir();
  if (dir.empty()) GTEST_SKIP() << "set HB_SHOTS_DIR to write the pictures";
  shots_test::ShotWindow window;
  ASSERT_NO_FATAL_FAILURE(window.Open(1280, 720));
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine engine;
  hb::Random::Seed(4);
  world::RegisterScenes(engine);
  engine.LoadScene("Haybrook");
  engine.Frame(1.0 / 60);  // the scene is built; its components start next frame
  if (GameManager* gm = GameManager::instance.get()) gm->firstRolled = true;  // no first-run wheel over the pictures
  window.Attach(engine);
  auto frames = [&](int n) { window.Frames(n); };
  auto shot = [&](const std::string& name) { window.Shot(dir + "/" + name); };
  // The camera on something else than the player: the follow's own search
  // for the player stops.
  auto follow = [&](hb::SceneObject* o) {
    if (CamFollow* cf = CamFollow::instance.get()) {
      cf->StopAllRoutines();
      cf->player = o;
    }
  };
  frames(10);
  GameManager* gm = GameManager::instance.get();
  ASSERT_TRUE(gm);
  gm->level = 4;
  gm->money = 500;

  // The car loaded: thirty goods handed over from the player's stack.
  hb::SceneObject* car = engine.FindByName("PlayerWithCar");
  hb::SceneObject* player = engine.FindByName("Player");
  ASSERT_TRUE(car && player);
  auto* walker = player->GetComponent<PlayerControl>();
  Cart* stack = walker->cart.get();
  for (int i = 0; i < 30 && i < int(stack->CartPos.size()); ++i) {
    hb::SceneObject* slot = stack->CartPos[size_t(i)].get();
    const int id = 1 + (i / 6) % 5;
    stack->cart.emplace_back(hb::Instantiate(world::GoodsById(id)->itemTemplate, slot));
  }
  stack->UpdateCartNumber();
  walker->GetCar(car->GetComponent<hb::TriggerVolume>());
  frames(60);
  shot("car_loaded.png");

  // The zombie asleep.
  frames(5);
  ZombieManager* z = ZombieManager::instance.get();
  ASSERT_TRUE(z);
  if (Slap* s = Slap::instance.get()) s->OnZombieButtonPressed();
  // The camera aims ahead of what it follows: a spot in front of the zombie
  // puts it in the middle of the picture.
  hb::SceneObject* zombieSpot = engine.CreateObject("ZombieSpot");
  zombieSpot->transform.SetPosition(z->transform().position() + hb::Vec3{0, 0, 5});
  follow(zombieSpot);
  frames(90);
  shot("zombie_asleep.png");

  // A thief on its way out with its goods.
  AIController* thief = nullptr;
  for (int i = 0; i < 40 && !thief; ++i) {
    frames(15);
    for (AIController* ai : engine.FindAll<AIController>())
      if (ai->customer && ai->cart && !ai->goHome) thief = ai;
  }
  ASSERT_TRUE(thief);
  Cart* bag = thief->cart.get();
  for (int i = int(bag->cart.size()); i < 5; ++i)
    bag->cart.emplace_back(hb::Instantiate(world::GoodsById(2)->itemTemplate, bag->CartPos[size_t(i)].get()));
  bag->UpdateCartNumber();
  thief->isStealing = true;
  thief->goHome = true;
  thief->GoHome();
  follow(thief->object());
  frames(100);
  shot("thief_walking_out.png");

  // The grass: the densest meadow near the village.
  hb::Terrain* terrain = engine.FindFirst<hb::Terrain>();
  ASSERT_TRUE(terrain && terrain->terrainData);
  const hb::TerrainData& d = *terrain->terrainData;
  const hb::Vec3 origin = terrain->transform().position();
  float best = -1;
  hb::Vec3 at;
  const int res = d.detailResolution();
  for (float x = -40; x <= 40; x += 2)
    for (float zz = -35; zz <= 35; zz += 2) {
      float sum = 0;
      for (int k = -6; k <= 6; ++k)
        for (int m = -6; m <= 6; ++m)
          sum += d.DetailDensityAt(int((x - origin.x) / d.size.x * res) + k, int((zz - origin.z) / d.size.z * res) + m);
      if (sum > best) best = sum, at = {x, origin.y, zz};
    }
  hb::SceneObject* spot = engine.CreateObject("GrassSpot");
  spot->transform.SetPosition(at + hb::Vec3{0, 0, 3});
  follow(spot);
  frames(90);
  shot("terrain_grass.png");
}

}  // namespace
