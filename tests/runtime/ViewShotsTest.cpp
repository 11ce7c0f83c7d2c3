// Pictures of what a player sees in the shop, for a person to look at, in a
// landscape window and on an upright phone, in English and in Vietnamese: a
// new game (with its first-run wheel, then after the spin), the player
// unloading a stack at a shelf, serving at the checkout with a line, walking
// behind the shop's pillar, and a late game with most of the world open and
// the bot at play. Runs only when HB_SHOTS_DIR names a folder to write them to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "ShotWindow.h"
#include "app/Autoplay.h"
#include "game/checkout/Cashier.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/player/PlayerControl.h"
#include "game/ui/NewcomerHints.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "world/Environment.h"
#include "world/EventsSection.h"
#include "world/OpenedWorld.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

namespace {

struct Look {
  int w, h;
  bool vietnamese;
  const char* name;
};

class ViewShots : public ::testing::TestWithParam<Look> {
 protected:
  void SetUp() override {
    dir_ = shots_test::ShotsDir();
    if (dir_.empty()) GTEST_SKIP() << "set HB_SHOTS_DIR to write the pictures";
    data_ = std::filesystem::temp_directory_path() / ("hb-view-shots-" + std::to_string(::getpid()));
  }
  void TearDown() override {
    if (engine_) hb::Input::Get().SetScriptedStick({0, 0}, false);
    engine_.reset();
    if (!data_.empty()) std::filesystem::remove_all(data_);
  }

  // A fresh settings folder in the language of the case; `record` (when not
  // empty) is the save the game starts from.
  void Settings(const std::string& record) {
    std::filesystem::remove_all(data_);
    hb::SettingsStore::Get().Open(data_.string());
    hb::SettingsStore::Get().SetFloat("language", GetParam().vietnamese ? 0.0f : 1.0f);
    if (!record.empty()) hb::SettingsStore::Get().SetString("GameData", record);
  }
  void Start(shots_test::ShotWindow& window, bool autoplay = false) {
    engine_.reset();
    engine_ = std::make_unique<hb::Engine>();
    hb::Random::Seed(4);
    world::RegisterScenes(*engine_);
    engine_->LoadScene("Haybrook");
    engine_->Frame(1.0 / 60);
    window.Attach(*engine_);
    if (autoplay) StartAutoplay(*engine_);
  }
  void Shot(shots_test::ShotWindow& window, const std::string& name) {
    window.Shot(dir_ + "/" + GetParam().name + "_" + name + ".png");
  }
  hb::SceneObject* Player() { return engine_->FindWithTag("Player"); }

  std::string dir_;
  std::filesystem::path data_;
  std::unique_ptr<hb::Engine> engine_;
};

std::string OpenedRecord(int opened, float money, std::vector<int32_t> shelves, std::vector<int32_t> piles) {
  world_test::StoreOpenedWorld(opened, money, std::move(shelves), std::move(piles));
  return hb::SettingsStore::Get().GetString("GameData", "");
}

TEST_P(ViewShots, WritesThePicturesWhenAsked) {
  const Look look = GetParam();
  shots_test::ShotWindow window;
  ASSERT_NO_FATAL_FAILURE(window.Open(look.w, look.h));

  // A new game: the first-run wheel over the shop, then the shop after its spin.
  Settings("");
  Start(window);
  window.Frames(240);
  Shot(window, "new_game_wheel");
  {
    UIManager* ui = UIManager::instance.get();
    ASSERT_TRUE(ui && ui->FirstSpinWheel);
    hb::SceneObject* free = ui->FirstSpinWheel->FindChild("FreeTurn");
    ASSERT_TRUE(free && free->GetComponent<hb::Button>());
    free->GetComponent<hb::Button>()->Click();
  }
  window.Frames(12 * 60);
  Shot(window, "new_game_after_spin");

  // The shop open with empty shelves and full piles: the player fills the
  // stack at the corn pile and unloads it at the corn shelf.
  hb::SettingsStore::Get().OpenInMemory();
  const std::string shop = OpenedRecord(4, 0, {0, 0}, {16, 16});
  Settings(shop);
  Start(window);
  window.Frames(5 * 60);  // past the restore window and the look at the pad on offer
  hb::SceneObject* player = Player();
  ASSERT_TRUE(player);
  PlayerControl* pc = player->GetComponent<PlayerControl>();
  Stack* pile = nullptr;
  for (Stack* s : engine_->FindAll<Stack>())
    if (s->object()->name == "CornPile") pile = s;
  ASSERT_TRUE(pile && pc && pc->cart);
  player->transform.SetPosition(AutoplayBot::VolumeCentre(pile->object()));
  window.Frames(4 * 60);
  EXPECT_GT(pc->cart->cart.size(), 4u) << "the stack filled at the pile";
  Shot(window, "stack_full");
  Shelf* shelf = nullptr;
  for (Shelf* s : engine_->FindAll<Shelf>())
    if (pile->productToShow && s->productNeeded == pile->productToShow->id) shelf = s;
  ASSERT_TRUE(shelf);
  player->transform.SetPosition(AutoplayBot::VolumeCentre(shelf->object()));
  window.Frames(20);
  Shot(window, "unloading_at_shelf");

  // Serving: the shop stocked, the player at the work place until a line forms.
  hb::SettingsStore::Get().OpenInMemory();
  const std::string stocked = OpenedRecord(4, 0, {12, 12}, {16, 16});
  Settings(stocked);
  Start(window);
  window.Frames(3 * 60);
  player = Player();
  Cashier* checkout = engine_->FindFirst<Cashier>();
  CashierWorkPlace* work = engine_->FindFirst<CashierWorkPlace>();
  ASSERT_TRUE(player && checkout && work);
  // Customers gather first, then the player comes to serve them.
  for (int i = 0; i < 120 && checkout->inLine < 4; ++i) window.Frames(30);
  player->transform.SetPosition(work->transform().position());
  window.Frames(90);
  EXPECT_GE(checkout->inLine, 2) << "a line while serving";
  Shot(window, "serving_with_line");

  // Behind the shop's front pillar, walking along the front wall.
  // The pillar stands at the shop's front corner, screen left (+x); the
  // player walks in its shadow, from the side wall toward the middle.
  const hb::Vec3 corner =
      world::kShopCenter + hb::Vec3{world::kShopSize.x * 0.5f - 0.9f, 0, world::kShopSize.z * 0.5f - 0.9f};
  player->transform.SetPosition(corner);
  hb::Input::Get().SetScriptedStick({0.3f, 0}, true);
  window.Frames(12);
  hb::Input::Get().SetScriptedStick({0, 0}, false);
  window.Frames(5);
  Shot(window, "behind_pillar");

  // Out in front of the shop, beside the path, with the parked car near.
  player->transform.SetPosition(world::kCarParking + hb::Vec3{-4.0f, 0, -5.0f});
  window.Frames(90);
  Shot(window, "front_with_car");

  // Late game: every money entry up to the jam kitchen open and the hired
  // help in place; the bot plays for a minute.
  {
    GameData r;
    const int32_t open = 20;
    for (int32_t i = 0; i < open; ++i) r.shopUnlocked.push_back(i);
    r.currentUnlocked = open;
    r.unlockMoney = world::MoneyUnlockOrder()[size_t(open)].price;
    r.level = 11;
    r.money = 2500;
    r.firstRolled = true;
    r.freeSpinTime = 1e6f;
    r.timeQuit = GameData::FormatTimeQuit(GameData::Now());
    r.productNumbers = std::vector<int32_t>(9, 8);
    r.stackNumbers = std::vector<int32_t>(9, 12);
    r.status = {-1};
    const int32_t ads = int32_t(world::AdUnlockOrder().size());
    for (int32_t i = 0; i < ads; ++i) r.videoAdShopUnlocked.push_back(i);
    Settings(r.ToJson());
  }
  Start(window, true);
  window.Frames(40 * 60);
  Shot(window, "late_game_40s");
  window.Frames(20 * 60);
  Shot(window, "late_game_60s");
  // The upgrade screen over it, every line listed.
  hb::Input::Get().SetScriptedStick({0, 0}, false);
  engine_->FindByName("Autoplay")->SetActive(false);
  UIManager* ui = UIManager::instance.get();
  ASSERT_TRUE(ui);
  hb::SceneObject* open = ui->object()->FindChild("UpgradesButton");
  ASSERT_TRUE(open && open->GetComponent<hb::Button>());
  open->GetComponent<hb::Button>()->Click();
  window.Frames(120);
  Shot(window, "upgrades_late");
}

// A newcomer's first 30 seconds: the first-run wheel, the shop after its
// spin while the newcomer reads, then walking the way the guide arrow points
// to the pad on offer, and what the game shows once it has opened.
TEST_P(ViewShots, FirstThirtySeconds) {
  shots_test::ShotWindow window;
  ASSERT_NO_FATAL_FAILURE(window.Open(GetParam().w, GetParam().h));
  Settings("");
  Start(window);
  int frame = 1;
  auto until = [&](double seconds) {
    const int to = int(seconds * 60);
    window.Frames(std::max(0, to - frame));
    frame = std::max(frame, to);
  };
  until(4);
  Shot(window, "first30_04s_wheel");
  UIManager* ui = UIManager::instance.get();
  ASSERT_TRUE(ui && ui->FirstSpinWheel);
  hb::SceneObject* free = ui->FirstSpinWheel->FindChild("FreeTurn");
  ASSERT_TRUE(free && free->GetComponent<hb::Button>());
  free->GetComponent<hb::Button>()->Click();
  until(14);
  Shot(window, "first30_14s_hint");
  // Walks the way the arrow points, as a newcomer would.
  auto* hints = engine_->FindFirst<NewcomerHints>();
  hb::SceneObject* player = Player();
  ASSERT_TRUE(hints && hints->showing && player);
  const hb::Vec3 pad = hints->target;
  auto steer = [&] {
    const hb::Vec3 d = pad - player->transform.position();
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    hb::Input::Get().SetScriptedStick(len > 0.3f ? hb::Vec2{-d.x / len, -d.z / len} : hb::Vec2{0, 0}, len > 0.3f);
  };
  auto walkUntil = [&](int seconds) {
    for (; frame < seconds * 60; ++frame) {
      steer();
      window.Frames(1);
    }
  };
  walkUntil(16);
  Shot(window, "first30_16s_walking");
  walkUntil(30);
  hb::Input::Get().SetScriptedStick({0, 0}, false);
  EXPECT_GE(GameManager::instance->currentUnlocked, 1) << "the first pad opened";
  Shot(window, "first30_30s_after_pad");
}

INSTANTIATE_TEST_SUITE_P(Looks, ViewShots,
                         ::testing::Values(Look{1280, 720, false, "landscape_en"},
                                           Look{720, 1280, false, "portrait_en"}, Look{1280, 720, true, "landscape_vi"},
                                           Look{720, 1280, true, "portrait_vi"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
