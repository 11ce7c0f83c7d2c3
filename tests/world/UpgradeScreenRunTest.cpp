// The upgrade screen on the real gameplay scene, pressed where it is drawn:
// the HUD's button opens it, a row's buy button buys the line's next level,
// and the screen closes again; in a landscape window and on an upright phone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "OpenedWorld.h"
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/goods/Goods.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeItem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "world/Sections.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class UpgradeScreenRun : public ::testing::TestWithParam<hb::Vec2> {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hb-upgrades-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  hb::Engine e;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    hb::SettingsStore::Get().Open(dir.string());
    // Corn and tomato open, and money for an upgrade.
    world_test::StoreOpenedWorld(4, 2000, {6, 3}, {16, 16});
    hb::Random::Seed(5);
    e.System<hb::AudioSystem>();
    e.System<hb::Input>().SetScreenSize(GetParam());
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.Frame(kStep);
    e.RunFor(3.5, kStep);  // past the restore window and the HUD's entrance
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  hb::SceneObject* Named(const std::string& name) {
    hb::SceneObject* found = nullptr;
    e.ForEachObject([&](hb::SceneObject* o) {
      if (!found && o->alive() && o->activeInHierarchy() && o->name == name) found = o;
    });
    return found;
  }

  // A press and release at the middle of a widget, as a finger would.
  void PressAt(hb::SceneObject* widget) {
    const hb::Vec2 c = widget->GetComponent<hb::RectTransform>()->screenRect.center();
    const hb::Vec2 at = hb::UiSystem::Get().UiToWindow(c);
    hb::Input::Get().InjectPointerDown(at);
    e.Frame(kStep);
    hb::Input::Get().InjectPointerUp(at);
    e.Frame(kStep);
  }
};

TEST_P(UpgradeScreenRun, TheHudButtonOpensTheScreenAndARowBuysItsLine) {
  ASSERT_TRUE(GameManager::instance && UIManager::instance);
  GameManager& gm = *GameManager::instance;
  const float money = gm.money;
  ASSERT_GE(money, 1000);
  hb::SceneObject* open = Named("UpgradesButton");
  ASSERT_TRUE(open);
  PressAt(open);
  e.RunFor(1.6, kStep);  // risen and settled
  hb::SceneObject* screen = Named("UpgradeUI");
  ASSERT_TRUE(screen) << "the screen opens";
  EXPECT_FALSE(gm.draggable);

  UpgradeItem* corn = nullptr;
  for (UpgradeItem* row : e.FindAll<UpgradeItem>()) {
    LevelMangament* l = row->levelMangament.get();
    if (l && l->goods && l->goods->id == 1) corn = row;
  }
  ASSERT_TRUE(corn) << "the overview lists the corn line";
  LevelMangament* line = corn->levelMangament.get();
  ASSERT_EQ(line->level, 0);
  const hb::UiRect viewport = screen->FindChild("Panel")->GetComponent<hb::RectTransform>()->screenRect;
  const hb::UiRect buy = corn->upgradeBtn->object()->GetComponent<hb::RectTransform>()->screenRect;
  EXPECT_TRUE(viewport.min.x <= buy.min.x && buy.max.x <= viewport.max.x && viewport.min.y <= buy.min.y &&
              buy.max.y <= viewport.max.y)
      << "the first row's button is inside the panel";
  ASSERT_TRUE(corn->upgradeBtn->interactable);
  PressAt(corn->upgradeBtn->object());
  EXPECT_EQ(line->level, 1);
  EXPECT_FLOAT_EQ(gm.money, money - line->prices[0]);

  PressAt(screen->FindChild("Close"));
  e.RunFor(2.0, kStep);
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_TRUE(gm.draggable);
}

INSTANTIATE_TEST_SUITE_P(Screens, UpgradeScreenRun, ::testing::Values(hb::Vec2{1280, 720}, hb::Vec2{720, 1280}));

}  // namespace
