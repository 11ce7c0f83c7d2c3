// Checkout 2 on the gameplay scene: closed until its pad opens, then a real
// checkout with its own lane and money pile that customers choose and the
// player serves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "OpenedWorld.h"
#include "app/StateSummary.h"
#include "game/checkout/Cashier.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "game/goods/Shelf.h"
#include "game/player/NewPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavWorld.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

struct SecondCheckout : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("haybrook-second-checkout-" + std::to_string(::getpid()));
  std::unique_ptr<hb::Engine> engine;
  Cashier* first = nullptr;
  Cashier* second = nullptr;

  void SetUp() override {
    std::filesystem::remove_all(dir);
    hb::SettingsStore::Get().Open(dir.string());
    // Everything before checkout 2 open; its pad on offer.
    world_test::StoreOpenedWorld(13, 0, {}, {});
    engine = std::make_unique<hb::Engine>();
    hb::Random::Seed(3);
    engine->System<hb::AudioSystem>();
    engine->System<hb::Input>();
    world::RegisterScenes(*engine);
    engine->LoadScene("Haybrook");
    engine->Frame(kStep);
    for (Cashier* c : engine->FindAll<Cashier>(true)) (c->object()->name == "Checkout1" ? first : second) = c;
    ASSERT_TRUE(first && second);
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }

  int OpenCheckouts() { return int(engine->FindAllWithTag("Cashier").size()); }
  // What the state summary says of checkout 2.
  bool SummarySaysSecondOpen() {
    const nlohmann::json s = BuildStateSummary(*engine, true);
    for (const auto& c : s["checkouts"])
      if (c["places"] == 6) return c["open"].get<bool>();
    ADD_FAILURE() << "checkout 2 missing from the summary";
    return false;
  }
  void StockShelves() {
    for (Shelf* shelf : engine->FindAll<Shelf>())
      if (shelf->currentQuantity < 10) shelf->currentQuantity += 10;
  }
};

TEST_F(SecondCheckout, OpensWithItsPadAndServesItsOwnLine) {
  GameManager& gm = *GameManager::instance;
  engine->RunFor(0.5, kStep);
  for (NewPlayer* n : engine->FindAll<NewPlayer>()) n->StopCashierWork();
  ASSERT_EQ(gm.currentUnlocked, 13);
  EXPECT_FALSE(second->object()->activeInHierarchy()) << "closed while its pad is on offer";
  EXPECT_EQ(OpenCheckouts(), 1);
  EXPECT_FALSE(SummarySaysSecondOpen());

  gm.unlockOrder[13]->child(1)->GetComponent<Unlock>()->remain = 0;
  engine->RunFor(1.0, kStep);
  ASSERT_TRUE(second->object()->activeInHierarchy());
  EXPECT_EQ(OpenCheckouts(), 2);
  EXPECT_TRUE(SummarySaysSecondOpen());
  ASSERT_EQ(second->linePos.size(), 6u);
  hb::SceneObject* pile = second->moneyPile ? second->moneyPile->object() : nullptr;
  ASSERT_TRUE(pile && pile != first->moneyPile->object()) << "a money pile of its own";
  EXPECT_TRUE(pile->activeInHierarchy());

  // The lane's paying spot is reachable from the shop's front on the mesh.
  hb::NavWorld* nav = engine->FindSystem<hb::NavWorld>();
  ASSERT_TRUE(nav);
  nav->EnsureBaked();
  const hb::Vec3 front{0, second->LinePosition(0).y, 2};
  const std::vector<hb::Vec3> way = nav->FindPath(front, second->LinePosition(0));
  ASSERT_GE(way.size(), 2u);
  EXPECT_LT(hb::Distance(way.back(), second->LinePosition(0)), 0.3f);

  // The player staffs checkout 2 only: its line is served, checkout 1's is
  // not (its hired cashier naps from the start).
  CashierWorkPlace* work = nullptr;
  for (CashierWorkPlace* w : engine->FindAll<CashierWorkPlace>())
    if (w->cashier.get() == second) work = w;
  ASSERT_TRUE(work);
  hb::SceneObject* player = engine->FindWithTag("Player");
  ASSERT_TRUE(player);
  const hb::Vec3 playerStart = player->transform.position();
  for (int s = 0; s < 360 && second->served < 3; ++s) {
    StockShelves();
    player->transform.SetPosition(work->transform().position());
    engine->RunFor(0.5, kStep);
  }
  EXPECT_GE(second->served, 3);
  EXPECT_EQ(first->served, 0);
  // What it priced lands on its own pile, whole: the player leaves the
  // checkout, so no next payment is under way when the pile is counted.
  player->transform.SetPosition(playerStart);
  for (int s = 0; s < 20 && second->isTaking; ++s) engine->RunFor(0.5, kStep);
  engine->RunFor(1.0, kStep);
  EXPECT_FALSE(second->isTaking);
  EXPECT_GT(second->paid, 0);
  EXPECT_NEAR(second->moneyPile->currentQuantity, second->paid, 0.01f);
  EXPECT_FLOAT_EQ(first->moneyPile->currentQuantity, 0);
}

}  // namespace
