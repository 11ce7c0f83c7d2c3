// The popups on the real gameplay scene, in a landscape window and on an
// upright phone: each settles whole on screen above the banner strip, and
// the upgrade screen, pressed where it is drawn, buys a line's next level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "OpenedWorld.h"
#include "app/Autoplay.h"
#include "app/AutoplayPopups.h"
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/core/Unlock.h"
#include "game/goods/Goods.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeItem.h"
#include "platform/app/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UiSystem.h"
#include "world/Sections.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// The gameplay scene from a record with the first `opened` entries open.
template <class Base>
class SceneFixture : public Base {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hb-popups-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  hb::Engine e;

  void Open(hb::Vec2 screen, int opened, float money) {
    std::filesystem::remove_all(dir);
    hb::SettingsStore::Get().Open(dir.string());
    world_test::StoreOpenedWorld(opened, money, {6, 3}, {16, 16});
    hb::Random::Seed(5);
    e.System<hb::AudioSystem>();
    e.System<hb::Input>().SetScreenSize(screen);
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

class PopupsRun : public SceneFixture<::testing::TestWithParam<hb::Vec2>> {
 protected:
  // Corn and tomato open, and money for an upgrade.
  void SetUp() override { Open(GetParam(), 4, 2000); }
};

TEST_P(PopupsRun, TheHudButtonOpensTheScreenAndARowBuysItsLine) {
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

bool Under(hb::SceneObject* o, hb::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// World-space bounds of a renderer's mesh, from its eight corners.
std::pair<hb::Vec3, hb::Vec3> WorldBounds(hb::MeshRenderer* mr) {
  const hb::Vec3 a = mr->mesh->boundsMin, b = mr->mesh->boundsMax;
  hb::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < 8; ++i) {
    const hb::Vec3 c =
        mr->object()->transform.TransformPoint({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  return {lo, hi};
}

// The player starts in the shop, whose floor stands above the grass: the
// guide arrow at the player's feet must lie on top of it, not inside it.
TEST_P(PopupsRun, TheGuideArrowLiesAboveTheFloorUnderIt) {
  hb::SceneObject* arrow = Named("GuideArrow");
  hb::SceneObject* player = Named("Player");
  ASSERT_TRUE(arrow && player && arrow->child(0));
  auto* picture = arrow->child(0)->GetComponent<hb::MeshRenderer>();
  ASSERT_TRUE(picture && picture->mesh);
  const auto [alo, ahi] = WorldBounds(picture);
  const hb::Vec3 mid = (alo + ahi) * 0.5f;
  float floorTop = -1e9f;
  for (hb::MeshRenderer* mr : e.FindAll<hb::MeshRenderer>()) {
    if (mr == picture || !mr->mesh || Under(mr->object(), player)) continue;
    const auto [lo, hi] = WorldBounds(mr);
    // Floors and mats under the arrow, not walls or the counter.
    if (mid.x < lo.x || mid.x > hi.x || mid.z < lo.z || mid.z > hi.z) continue;
    if (hi.y > player->transform.position().y + 0.6f) continue;
    floorTop = std::max(floorTop, hi.y);
  }
  ASSERT_GT(floorTop, -1e8f) << "something lies under the arrow";
  EXPECT_GT(ahi.y, floorTop + 0.02f);
}

// The banner strip is drawn over everything: a button under it cannot be
// pressed. Every popup's panel, once settled, lies inside the window and
// above the strip.
TEST_P(PopupsRun, EveryPopupSettlesWholeAboveTheBanner) {
  ASSERT_TRUE(GameManager::instance && UIManager::instance);
  GameManager& gm = *GameManager::instance;
  UIManager& ui = *UIManager::instance;
  const hb::Vec2 size = GetParam();
  const float bannerTop = hb::ads::kBannerHeight * std::min(size.x, size.y) / 1080.0f;
  auto check = [&](hb::SceneObject* popup, const char* name) {
    ASSERT_TRUE(popup && popup->activeSelf()) << name << " opens";
    const hb::UiRect r = popup->FindChild("Panel")->GetComponent<hb::RectTransform>()->screenRect;
    EXPECT_GE(r.min.x, 0) << name;
    EXPECT_LE(r.max.x, size.x) << name;
    EXPECT_LE(r.max.y, size.y) << name;
    EXPECT_GE(r.min.y, bannerTop) << name << " reaches under the banner strip";
  };
  auto close = [&](hb::SceneObject* popup) {
    ui.TurnOffPopUp(world::UIManagerPanel(popup));
    e.RunFor(2.0, kStep);
  };
  gm.currentExp = gm.maxExp;
  e.RunFor(1.8, kStep);
  check(ui.UILevelUp.get(), "level-up");
  ui.GetLevelUpRewardFree(ui.UILevelUp.get());
  e.RunFor(2.0, kStep);
  PressAt(Named("UpgradesButton"));
  e.RunFor(1.8, kStep);
  hb::SceneObject* upgrades = Named("UpgradeUI");
  check(upgrades, "upgrades");
  close(upgrades);
  gm.money = 0;
  ui.shouldShowUnlockReward = true;
  e.RunFor(1.8, kStep);
  check(ui.unlockRewardUI.get(), "help");
}

// The upgrade screen's list shows whole rows only, most of the list on an
// upright phone, and an arrow under it says while more rows wait below.
TEST_P(PopupsRun, TheUpgradeListShowsWholeRowsAndAnArrowWhileMoreWaitBelow) {
  const hb::Vec2 size = GetParam();
  PressAt(Named("UpgradesButton"));
  e.RunFor(1.8, kStep);
  hb::SceneObject* screen = Named("UpgradeUI");
  ASSERT_TRUE(screen);
  hb::SceneObject* page = Named("TabPage3");
  ASSERT_TRUE(page);
  auto* list = page->GetComponentInChildren<hb::ScrollList>();
  hb::SceneObject* more = page->FindChild("MoreBelow");
  ASSERT_TRUE(list && more);
  const hb::UiRect view = list->object()->GetComponent<hb::RectTransform>()->screenRect;
  auto rowsShown = [&] {
    int whole = 0;
    for (UpgradeItem* row : e.FindAll<UpgradeItem>()) {
      if (!Under(row->object(), page)) continue;
      const hb::UiRect r = row->object()->GetComponent<hb::RectTransform>()->screenRect;
      const bool inside = r.min.y >= view.min.y - 1 && r.max.y <= view.max.y + 1;
      const bool outside = r.max.y <= view.min.y + 1 || r.min.y >= view.max.y - 1;
      EXPECT_TRUE(inside || outside) << "a row cut by the list's edge at " << r.min.y << "-" << r.max.y << " in "
                                     << view.min.y << "-" << view.max.y;
      whole += inside;
    }
    return whole;
  };
  const int shown = rowsShown();
  EXPECT_GE(shown, size.y > size.x ? 6 : 3);
  ASSERT_GT(list->maxScroll(), 0) << "the overview holds more rows than fit";
  EXPECT_TRUE(more->activeInHierarchy()) << "the arrow says more rows wait below";
  list->scroll = list->maxScroll();
  e.RunFor(0.2, kStep);
  EXPECT_EQ(rowsShown(), shown) << "scrolled to the end, whole rows again";
  EXPECT_FALSE(more->activeInHierarchy()) << "nothing more below";
}

// A pad of 2000 on offer, 1000 in hand: corn's first upgrade (750) is cheap
// beside the pad. Standing on the pad, the bot leaves the
// upgrade screen alone: the pad takes the money while the screen slides in,
// and the purchase would find the row no longer affordable.
class BotUpgrades : public SceneFixture<::testing::Test> {
 protected:
  void SetUp() override { Open({1280, 720}, 8, 1000); }
};

TEST_F(BotUpgrades, NoUpgradeIsChosenWhileStandingOnAPadThatOwes) {
  GameManager& gm = *GameManager::instance;
  hb::SceneObject* player = Named("Player");
  ASSERT_TRUE(player);
  Unlock* pad = gm.unlockOrder[size_t(gm.currentUnlocked)]->child(1)->GetComponent<Unlock>();
  ASSERT_TRUE(pad && pad->load);
  // Dear beside the upgrade, whatever the table's price of this entry.
  pad->price = pad->remain = 2000;
  LevelMangament* pick = AffordableUpgrade();
  ASSERT_TRUE(pick && pick->goods);
  EXPECT_EQ(pick->goods->id, 1);
  const hb::Vec3 away = player->transform.position();
  player->transform.SetPosition(pad->transform().position());
  e.RunFor(0.1, kStep);
  ASSERT_TRUE(pad->playerInside);
  ASSERT_GE(gm.money, pick->prices[0]);  // still enough in hand, but it is flowing into the pad
  EXPECT_EQ(AffordableUpgrade(), nullptr);
  player->transform.SetPosition(away);
  e.RunFor(0.1, kStep);
  ASSERT_FALSE(pad->playerInside);
  gm.money = 1000;
  EXPECT_EQ(AffordableUpgrade(), pick);
}

// The bot walking about opens the upgrade screen: while it is open the
// player stands (a finger on a popup is not on the stick), so the walk cannot
// carry the player onto a pad that takes the money meanwhile; once it
// closes, the bot walks on.
TEST_F(BotUpgrades, TheBotStandsWhileAPopupIsOpen) {
  hb::SceneObject* player = Named("Player");
  ASSERT_TRUE(player);
  StartAutoplay(e);
  hb::Vec3 from = player->transform.position();
  float walked = 0;
  for (int i = 0; i < 600 && walked < 1.0f; ++i) {
    e.Frame(kStep);
    const hb::Vec3 d = player->transform.position() - from;
    walked = std::sqrt(d.x * d.x + d.z * d.z);
  }
  ASSERT_GE(walked, 1.0f) << "the bot walks";
  UIManager& ui = *UIManager::instance;
  hb::SceneObject* upgrades = ui.tabs.front()->root();
  ASSERT_TRUE(upgrades);
  upgrades->SetActive(true);
  ui.OpenTab(3);
  ui.OpenPopUp(world::UIManagerPanel(upgrades));
  e.Frame(kStep);
  from = player->transform.position();
  e.RunFor(1.6, kStep);  // risen and settled
  ASSERT_TRUE(upgrades->activeSelf()) << "still open";
  const hb::Vec3 d = player->transform.position() - from;
  EXPECT_LT(std::sqrt(d.x * d.x + d.z * d.z), 0.05f) << "the player stands while the screen is open";
  ui.TurnOffPopUp(world::UIManagerPanel(upgrades));
  for (int i = 0; i < 600 && upgrades->activeSelf(); ++i) e.Frame(kStep);
  ASSERT_FALSE(upgrades->activeSelf());
  from = player->transform.position();
  walked = 0;
  for (int i = 0; i < 600 && walked < 1.0f; ++i) {
    e.Frame(kStep);
    const hb::Vec3 m = player->transform.position() - from;
    walked = std::sqrt(m.x * m.x + m.z * m.z);
  }
  EXPECT_GE(walked, 1.0f) << "and walks on once it closes";
}

INSTANTIATE_TEST_SUITE_P(Screens, PopupsRun, ::testing::Values(hb::Vec2{1280, 720}, hb::Vec2{720, 1280}));

}  // namespace
