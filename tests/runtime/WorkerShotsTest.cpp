// Pictures of the hired help for a person to look at: a farm worker asleep
// with its Zs and the slap button, and the hired cashier asleep at her till.
// Runs only when HB_SHOTS_DIR names a folder to write them to.
#include <gtest/gtest.h>

#include <string>

#include "ShotWindow.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "game/player/PlayerControl.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

namespace {

TEST(WorkerShots, WritesThePicturesWhenAsked) {
  const std::string dir = shots_test::ShotsDir();
  if (dir.empty()) GTEST_SKIP() << "set HB_SHOTS_DIR to write the pictures";
  shots_test::ShotWindow window;
  ASSERT_NO_FATAL_FAILURE(window.Open(1280, 720));
  hb::SettingsStore::Get().OpenInMemory();
  {
    // The corn field, the shop and the tomato field open, the field hand
    // hired, and the hired cashier at her till.
    GameData r;
    for (int i = 0; i < 11; ++i) r.shopUnlocked.push_back(i);
    r.currentUnlocked = 11;
    r.videoAdShopUnlocked = {0};
    r.level = 3;
    r.firstRolled = true;
    r.freeSpinTime = 1e6f;
    r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
    r.status = {-1};
    hb::SettingsStore::Get().SetString("GameData", r.ToJson());
  }
  hb::Engine engine;
  hb::Random::Seed(4);
  world::RegisterScenes(engine);
  engine.LoadScene("Haybrook");
  engine.Frame(1.0 / 60);  // the scene is built; its components start next frame
  if (GameManager* gm = GameManager::instance.get()) gm->firstRolled = true;  // no first-run wheel over the pictures
  window.Attach(engine);
  auto frames = [&](int n) { window.Frames(n); };
  auto shot = [&](const std::string& name) { window.Shot(dir + "/" + name); };
  // Past the focus camera's look at the pad on offer.
  frames(400);
  hb::SceneObject* player = engine.FindByName("Player");
  ASSERT_TRUE(player);
  AIController* hand = engine.FindByName("Area_FieldWorker")->child(0)->GetComponentInChildren<AIController>();
  ASSERT_TRUE(hand);
  hand->StopFarmerWork();
  frames(10);
  // The player walks up beside the sleeper: into its slap zone.
  player->transform.SetPosition(hand->transform().position() + hb::Vec3{1.0f, 0, 0.6f});
  frames(70);
  shot("nap_hint.png");  // the one-time hint, down
  frames(400);
  shot("worker_asleep.png");

  NewPlayer* cashier = engine.FindFirst<NewPlayer>();
  ASSERT_TRUE(cashier);
  cashier->StopCashierWork();
  // Into her reach (behind her, toward the money pile), where her slap button shows.
  player->transform.SetPosition(cashier->transform().TransformPoint({0.45f, 0, -1.1f}));
  frames(80);
  UIManager* ui = UIManager::instance.get();
  ASSERT_TRUE(ui && ui->cashierslap);
  EXPECT_TRUE(ui->cashierslap->activeInHierarchy()) << "her slap button";
  shot("cashier_asleep.png");
}

}  // namespace
