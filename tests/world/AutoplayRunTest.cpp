// The bot on the real gameplay scene, from a game part-way through: it
// carries feed all the way to the hens, and on its way anywhere it walks round
// what it must not touch (a pile whose goods nothing takes, a checkout it was
// told to leave alone).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "OpenedWorld.h"
#include "app/Autoplay.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Cart.h"
#include "game/goods/Stack.h"
#include "game/npc/AIController.h"
#include "game/player/PlayerControl.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/store/SettingsStore.h"
#include "world/Environment.h"
#include "world/EventsSection.h"
#include "world/GoodsCatalog.h"
#include "world/Sections.h"
#include "world/UnlockOrder.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

class AutoplayRun : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("hb-autoplay-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(hb::SettingsStore::Get().Open(dir.string()));
  }
  void TearDown() override {
    AutoplayBot::ignoredWords.clear();
    hb::SettingsStore::Get().OpenInMemory();
    std::filesystem::remove_all(dir);
  }
  static void Open(hb::Engine& e, uint64_t seed) {
    hb::Random::Seed(seed);
    e.System<hb::AudioSystem>();
    e.System<hb::Input>();
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.RunFor(0.5, kStep);
  }
};

int32_t EggsCollected() {
  int32_t n = 0;
  for (FarmSlot* f : hb::FindAll<FarmSlot>())
    if (f->productID == world::kEgg) n += f->harvests;
  return n;
}

// Hungry hens and a pile of corn: the corn goes into the pen, not onto the
// corn shelf, and eggs come. No hand is hired and no pad bought meanwhile,
// so only the bot can feed them.
TEST_F(AutoplayRun, TheBotFeedsTheHensSoEggsCome) {
  // Entries 0-5: corn field, shop, tomato shelf and field, egg shelf, hens.
  world_test::StoreOpenedWorld(6, 0, {0, 6, 0}, {16, 0, 0});
  hb::Engine e;
  Open(e, 4);
  AutoplayBot::ignoredWords = {"pad"};
  StartAutoplay(e);
  ASSERT_EQ(EggsCollected(), 0);
  for (int s = 0; s < 180 && EggsCollected() == 0; ++s) e.RunFor(1.0, kStep);
  EXPECT_GT(EggsCollected(), 0) << "hens fed and collected in 180 s";
}

// What a route must keep clear of, and how to tell that it did not.
struct Obstacle {
  const char* what;
  const char* ignore;                       // a word the bot is told to leave alone, or ""
  hb::SceneObject* (*find)(hb::Engine& e);  // the volume to keep out of
  hb::Vec3 across;                          // from one side to the other
};

hb::SceneObject* BreadPile(hb::Engine& e) {
  // The bread shelf closed again: bread has no shelf and nothing eats it.
  e.FindByName("Area_BreadShelf")->child(0)->SetActive(false);
  return e.FindByName("BreadPile");
}

hb::SceneObject* CheckoutMat(hb::Engine&) {
  for (CashierWorkPlace* w : hb::FindAll<CashierWorkPlace>())
    if (w->object()->activeInHierarchy()) return w->object();
  return nullptr;
}

TEST_F(AutoplayRun, OnItsWayTheBotWalksRoundWhatItMustNotTouch) {
  const Obstacle cases[] = {
      {"a pile of goods nothing takes", "", BreadPile, {0, 0, 9}},
      {"the mat of a checkout left alone", "checkout", CheckoutMat, {7, 0, 0}},
  };
  for (const Obstacle& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries 0-8: up to the bakery, with bread on its pile.
    world_test::StoreOpenedWorld(9, 0, {6, 6, 6, 0, 6}, {0, 0, 0, 0, 16});
    hb::Engine e;
    Open(e, 5);
    if (*c.ignore) AutoplayBot::ignoredWords = {c.ignore};
    hb::SceneObject* keepOut = c.find(e);
    ASSERT_TRUE(keepOut);
    e.RunFor(0.2, kStep);
    ASSERT_TRUE(keepOut->GetComponent<hb::TriggerVolume>());
    // A bot with no goals of its own, walked from one side to the other.
    auto* bot = e.CreateObject("Autoplay")->AddComponent<AutoplayBot>();
    PlayerControl* pc = bot->Player();
    ASSERT_TRUE(pc && pc->cart);
    const hb::Vec3 centre = AutoplayBot::VolumeCentre(keepOut);
    const hb::Vec3 from = centre - c.across * 0.5f, to = centre + c.across * 0.5f;
    pc->transform().SetPosition(from);
    e.RunFor(0.2, kStep);
    bool arrived = false, entered = false;
    for (int frame = 0; frame < 20 * 60 && !arrived; ++frame) {
      arrived = bot->WalkTo(to, 0.5f);
      e.Frame(kStep);
      entered = entered || bot->Inside(keepOut);
    }
    bot->Stop();
    EXPECT_TRUE(arrived) << "stuck at " << pc->transform().position().x << ", " << pc->transform().position().z;
    EXPECT_FALSE(entered);
    EXPECT_EQ(pc->cart->cart.size(), 0u) << "picked up on the way";
    AutoplayBot::ignoredWords.clear();
  }
}

// Beside the checkout a wall's end stands in the way to the back of the shop:
// the path turns round it. A walker that heads for the leg after the corner
// while still short of it runs into the wall, slides back along it out of
// the corner's reach and heads for the corner again, for good.
TEST_F(AutoplayRun, TheBotTakesTheWayOnRoundACornerOnlyWhenItIsOpen) {
  world_test::StoreOpenedWorld(int32_t(world::MoneyUnlockOrder().size()), 0, {}, {});
  hb::Engine e;
  Open(e, 3);
  auto* bot = e.CreateObject("Autoplay")->AddComponent<AutoplayBot>();
  PlayerControl* pc = bot->Player();
  ASSERT_TRUE(pc);
  for (const hb::Vec3 from : {hb::Vec3{7.6f, world::kGroundY, -0.3f}, hb::Vec3{7.5f, world::kGroundY, -0.3f}}) {
    SCOPED_TRACE("from " + std::to_string(from.x) + ", " + std::to_string(from.z));
    const hb::Vec3 to = world::kZombiePos;
    pc->transform().SetPosition(from);
    e.RunFor(0.2, kStep);
    bool arrived = false;
    for (int frame = 0; frame < 30 * 60 && !arrived; ++frame) {
      arrived = bot->WalkTo(to, 1.0f);
      e.Frame(kStep);
    }
    bot->Stop();
    EXPECT_TRUE(arrived) << "stuck at " << pc->transform().position().x << ", " << pc->transform().position().z;
  }
}

// A goal that can never get done and always rates highest, beside a plain
// chore: once given up on, the hopeless goal sits out a while and the chore
// gets its turn, so one unreachable target cannot hold the bot for good.
TEST_F(AutoplayRun, AGoalGivenUpOnSitsOutAWhile) {
  struct Hopeless : AutoplayGoal {
    std::string name() const override { return "reach the unreachable"; }
    float Score(AutoplayBot&) override { return 50; }
    void Begin(AutoplayBot&) override { ++taken; }
    bool Step(AutoplayBot&) override { return false; }
    int taken = 0;
  };
  struct Chore : AutoplayGoal {
    std::string name() const override { return "a chore"; }
    float Score(AutoplayBot&) override { return 1; }
    void Begin(AutoplayBot&) override { ++taken; }
    bool Step(AutoplayBot&) override { return true; }
    int taken = 0;
  };
  hb::Engine e;
  Open(e, 1);
  auto* bot = e.CreateObject("Autoplay")->AddComponent<AutoplayBot>();
  bot->maxGoalSeconds = 5;
  auto hopeless = std::make_unique<Hopeless>();
  auto chore = std::make_unique<Chore>();
  Hopeless* h = hopeless.get();
  Chore* c = chore.get();
  bot->goals.push_back(std::move(hopeless));
  bot->goals.push_back(std::move(chore));
  e.RunFor(4, kStep);
  EXPECT_EQ(c->taken, 0) << "the better goal runs first";
  e.RunFor(4, kStep);
  EXPECT_EQ(h->taken, 1);
  EXPECT_GT(c->taken, 0) << "given up on, the hopeless goal stood aside";
  e.RunFor(AutoplayBot::kBenchSeconds, kStep);
  EXPECT_EQ(h->taken, 2) << "and is tried again after its time out";
}

// A worker asleep where the player cannot get near: the bot tries for a while, then leaves that sleeper alone
// instead of walking back to the same wall at every choice.
TEST_F(AutoplayRun, ASleeperOutOfReachIsLeftAlone) {
  world_test::StoreOpenedWorld(11, 0, {6, 6, 6, 0, 6}, {16, 16, 0, 16, 0});
  std::optional<GameData> r = GameData::FromJson(hb::SettingsStore::Get().GetString("GameData"));
  ASSERT_TRUE(r);
  r->videoAdShopUnlocked = {0, 1, 2, 3, 4};
  hb::SettingsStore::Get().SetString("GameData", r->ToJson());
  hb::Engine e;
  Open(e, 6);
  AIController* hand = e.FindByName("Area_FieldWorker")->child(0)->GetComponentInChildren<AIController>();
  ASSERT_TRUE(hand && hand->kaam);
  // Far past the edge of the walkable ground.
  auto* nav = e.FindSystem<hb::NavWorld>();
  ASSERT_TRUE(nav && nav->hasMesh());
  std::optional<hb::Vec3> spot = hand->transform().position() + hb::Vec3{0, 0, 80};
  hb::Vec3 q;
  ASSERT_FALSE(nav->SamplePosition(*spot, 5.0f, &q));
  hand->StopFarmerWork();
  hand->transform().SetPosition(*spot);
  AutoplayBot::ignoredWords = {"restock", "checkout", "money", "farm", "feed", "car", "zombie", "pad"};
  StartAutoplay(e);
  AutoplayBot* bot = AutoplayBot::instance.get();
  ASSERT_TRUE(bot);
  double slapping = 0;
  for (int frame = 0; frame < 120 * 60; ++frame) {
    e.Frame(kStep);
    if (bot->current && bot->current->name() == "slap sleeping staff") slapping += kStep;
  }
  EXPECT_FALSE(hand->kaam) << "a sleeper out of reach was slapped";
  EXPECT_LT(slapping, 30) << "seconds of 120 spent walking to a sleeper out of reach";
}

}  // namespace
