// The shop running unattended on the gameplay scene: the bot restocks, staffs
// the checkout and collects; customers come, queue, pay and leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "OpenedWorld.h"
#include "app/Autoplay.h"
#include "app/StateSummary.h"
#include "game/checkout/Cashier.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/core/LevelMangament.h"
#include "game/events/ZombieManager.h"
#include "game/npc/AIController.h"
#include "game/rewards/EffectManager.h"
#include "game/rewards/SpinRewardControler.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

namespace {

struct RunResult {
  float startMoney = 0, endMoney = 0;
  int32_t served = 0;
  int32_t lineOutOfRange = 0;
  int32_t holdersNotInLine = 0;  // samples where the customers holding places did not match inLine
  int32_t sharedPlaces = 0;      // samples where two holders had the same place
  int32_t moneyMismatches = 0;   // settled samples where money and piles did not add up to the prices paid
  int32_t settledSamples = 0;
  float oldestCustomer = 0;
  int32_t spawned = 0;
};

float HelpGiven() { return UIManager::instance ? UIManager::instance->unlockHelpGiven : 0; }

RunResult RunShop(uint64_t seed, double seconds) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("haybrook-shop-" + std::to_string(seed) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  hb::SettingsStore::Get().Open(dir.string());
  // The shop with corn and tomato open, stocked as a new shop.
  world_test::StoreOpenedWorld(4, 0, {6, 3}, {16, 16});
  RunResult r;
  {
    hb::Engine engine;
    hb::Random::Seed(seed);
    engine.System<hb::AudioSystem>();
    engine.System<hb::Input>();
    world::RegisterScenes(engine);
    engine.LoadScene("Haybrook");
    engine.Frame(1.0 / 60);
    StartAutoplay(engine);
    engine.Frame(1.0 / 60);
    r.startMoney = GameManager::instance ? GameManager::instance->money : 0;
    EffectManager::moneyLanded = 0;
    // Money paid into pads was made by the shop too; the bonus crate's money
    // is in a pile from the start.
    const float padsAtStart = GameManager::instance ? world_test::PaidIntoPads(*GameManager::instance) : 0;
    float pilesAtStart = 0;
    for (MoneyPiile* p : engine.FindAll<MoneyPiile>(true)) pilesAtStart += p->currentQuantity;
    const int steps = int(seconds);
    for (int s = 0; s < steps; ++s) {
      engine.RunFor(1.0, 1.0 / 60);
      float paid = 0, piles = 0;
      bool settled = true;
      for (Cashier* c : engine.FindAll<Cashier>(true)) {
        if (c->inLine < 0 || c->inLine > c->places()) ++r.lineOutOfRange;
        std::set<int32_t> places;
        int32_t holders = 0;
        for (AIController* ai : engine.FindAll<AIController>())
          if (ai->holdsPlace && ai->cashier.get() == c) {
            ++holders;
            places.insert(ai->lineNum);
          }
        if (holders != c->inLine) ++r.holdersNotInLine;
        if (int32_t(places.size()) != holders) ++r.sharedPlaces;
        paid += c->paid;
        settled = settled && !c->isTaking;  // no bills in the air
      }
      for (MoneyPiile* p : engine.FindAll<MoneyPiile>(true)) piles += p->currentQuantity;
      // Money that did not come through the checkout: rewards flown to the
      // HUD and the wheels' prizes come in, upgrades bought go out; what the
      // help offer took off a pad's price was never paid into it.
      float upgrades = 0;
      engine.ForEachObject([&](hb::SceneObject* o) {
        if (auto* l = o->GetComponent<LevelMangament>())
          for (int32_t i = 0; i < l->level && size_t(i) < l->prices.size(); ++i) upgrades += l->prices[size_t(i)];
      });
      float prizes = 0;
      for (SpinRewardControler* w : engine.FindAll<SpinRewardControler>(true)) prizes += w->moneyPaid;
      settled = settled && EffectManager::FlightsInAir() == 0;
      if (settled && GameManager::instance) {
        ++r.settledSamples;
        // The zombie's drain leaves the purse without going through a checkout
        // (the car's sell-off comes in as money icons, counted above).
        const float drained = ZombieManager::instance ? ZombieManager::instance->drained : 0.0f;
        const float pads = world_test::PaidIntoPads(*GameManager::instance) - padsAtStart - HelpGiven();
        const float have = GameManager::instance->money - r.startMoney + piles - pilesAtStart -
                           float(EffectManager::moneyLanded) + upgrades - prizes + pads + drained;
        if (std::fabs(have - paid) > 0.01f + 1e-4f * paid) ++r.moneyMismatches;
      }
      for (AIController* ai : engine.FindAll<AIController>())
        if (ai->customer) r.oldestCustomer = std::max(r.oldestCustomer, ai->age);
    }
    nlohmann::json state = BuildStateSummary(engine, true);
    r.endMoney =
        state.value("money", 0.0f) + world_test::PaidIntoPads(*GameManager::instance) - padsAtStart - HelpGiven();
    r.served = state.value("served", 0);
    r.spawned = state.value("customersSpawned", 0);
  }
  std::filesystem::remove_all(dir);
  return r;
}

// A customer older than this is stuck somewhere: the slowest honest path
// (two empty shelves, a full line, 35 s in line, the walk out) takes far less.
constexpr float kStuckSeconds = 240;

// One test per seed, so the seeds run side by side and each stays well inside
// the per-test time limit on two cores.
class ShopRun : public ::testing::TestWithParam<uint64_t> {};

TEST_P(ShopRun, TheShopRunsUnattendedForLong) {
  const uint64_t seed = GetParam();
  RunResult r = RunShop(seed, 700);
  SCOPED_TRACE("seed " + std::to_string(seed));
  EXPECT_GT(r.endMoney, r.startMoney);
  EXPECT_GT(r.served, 0);
  EXPECT_EQ(r.lineOutOfRange, 0);
  EXPECT_EQ(r.holdersNotInLine, 0);
  EXPECT_EQ(r.sharedPlaces, 0);
  EXPECT_GT(r.settledSamples, 100);
  EXPECT_EQ(r.moneyMismatches, 0);
  EXPECT_LT(r.oldestCustomer, kStuckSeconds);
  EXPECT_GT(r.spawned, 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShopRun, ::testing::Values(11u, 29u, 47u));

}  // namespace
