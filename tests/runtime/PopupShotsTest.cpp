// Pictures of the popups and guides for a person to look at: the level-up
// popup, the upgrade screen on each tab, the help offer at a pad, the guide
// arrow with the pad's pulsing ring, and the edge marker of a pad out of
// view; in a landscape window and on an upright phone.
// Runs only when HB_SHOTS_DIR names a folder to write them to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ShotWindow.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/player/CamFollow.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "world/OpenedWorld.h"
#include "world/Sections.h"

namespace {

struct Screen {
  int w, h;
  const char* name;
};

class PopupShots : public ::testing::TestWithParam<Screen> {};

TEST_P(PopupShots, WritesThePicturesWhenAsked) {
  const std::string dir = shots_test::ShotsDir();
  if (dir.empty()) GTEST_SKIP() << "set HB_SHOTS_DIR to write the pictures";
  const Screen screen = GetParam();
  const std::string prefix = dir + "/" + screen.name + "_";
  shots_test::ShotWindow window;
  ASSERT_NO_FATAL_FAILURE(window.Open(screen.w, screen.h));
  const auto data = std::filesystem::temp_directory_path() / ("hb-popup-shots-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  hb::SettingsStore::Get().Open(data.string());
  // The first areas open and the shop's pad on offer, as a player meets them.
  world_test::StoreOpenedWorld(4, 1200, {6, 3}, {16, 16});
  hb::Engine engine;
  hb::Random::Seed(4);
  world::RegisterScenes(engine);
  engine.LoadScene("Haybrook");
  engine.Frame(1.0 / 60);
  window.Attach(engine);
  auto frames = [&](double seconds) { window.Frames(int(seconds * 60 + 0.5)); };
  auto shot = [&](const std::string& name) { window.Shot(prefix + name); };
  auto press = [&](hb::SceneObject* root, const std::string& name) {
    hb::SceneObject* o = root ? root->FindChild(name) : nullptr;
    hb::Button* b = o ? o->GetComponent<hb::Button>() : nullptr;
    ASSERT_TRUE(b) << name;
    b->Click();
  };
  frames(3.5);  // past the restore window and the HUD's entrance
  GameManager* gm = GameManager::instance.get();
  UIManager* ui = UIManager::instance.get();
  ASSERT_TRUE(gm && ui);

  // The guide arrow at the player's feet turned to the shop's pad, whose
  // ring pulses.
  frames(1.0);
  shot("guide_arrow.png");

  // Level-up: the popup risen and settled.
  gm->currentExp = gm->maxExp;
  frames(1.8);
  shot("levelup.png");
  press(ui->UILevelUp.get(), "Claim");
  frames(2.5);

  // The upgrade screen, opened the way the HUD's button opens it, on its
  // overview, then on each kind.
  press(ui->object(), "UpgradesButton");
  frames(1.8);
  shot("upgrades_all.png");
  for (int tab = 0; tab < 3; ++tab) {
    ui->OpenTab(tab);
    frames(0.3);
    shot("upgrades_tab" + std::to_string(tab) + ".png");
  }
  hb::SceneObject* upgrades = ui->tabs.front()->root();
  press(upgrades, "Close");
  frames(2.0);

  // Broke on the pad: the help offer.
  gm->money = 0;
  ui->shouldShowUnlockReward = true;
  frames(1.8);
  shot("help.png");
  press(ui->unlockRewardUI.get(), "NoThanks");
  frames(2.0);

  // The player far from the pad: the pad's marker at the screen's edge.
  if (CamFollow* cf = CamFollow::instance.get()) cf->StopAllRoutines();
  hb::SceneObject* player = engine.FindByName("Player");
  ASSERT_TRUE(player);
  player->transform.SetPosition(player->transform.position() + hb::Vec3{0, 0, 30});
  frames(1.5);
  shot("offscreen_marker.png");
  std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Screens, PopupShots,
                         ::testing::Values(Screen{1280, 720, "landscape"}, Screen{720, 1280, "portrait"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
