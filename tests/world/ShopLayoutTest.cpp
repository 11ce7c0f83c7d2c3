// The shop's layout: the checkout line stands clear of the ways customers
// walk in to the shelves and of the area where waiting customers wander, and
// customers keep apart while they walk but not while they hold a line place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "OpenedWorld.h"
#include "game/checkout/Cashier.h"
#include "game/core/AreaInfo.h"
#include "game/goods/Shelf.h"
#include "game/npc/AIController.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

namespace {

using hb::Vec3;

// Distance on the ground (x, z) from p to the segment a–b.
float GroundDistance(Vec3 p, Vec3 a, Vec3 b) {
  const float abx = b.x - a.x, abz = b.z - a.z, apx = p.x - a.x, apz = p.z - a.z;
  const float len2 = abx * abx + abz * abz;
  const float t = len2 > 0 ? std::clamp((apx * abx + apz * abz) / len2, 0.0f, 1.0f) : 0.0f;
  const float dx = apx - t * abx, dz = apz - t * abz;
  return std::sqrt(dx * dx + dz * dz);
}

struct ShopLayout : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("haybrook-shop-layout-" + std::to_string(::getpid()));
  std::unique_ptr<hb::Engine> engine;
  // The shop with its first corners and the checkout open.
  int opened = 4;
  void SetUp() override {
    std::filesystem::remove_all(dir);
    hb::SettingsStore::Get().Open(dir.string());
    world_test::StoreOpenedWorld(opened, 0, {6, 3}, {16, 16});
    engine = std::make_unique<hb::Engine>();
    hb::Random::Seed(11);
    engine->System<hb::AudioSystem>();
    engine->System<hb::Input>();
    world::RegisterScenes(*engine);
    engine->LoadScene("Haybrook");
    engine->Frame(1.0 / 60);
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

// Every open checkout's line keeps clear of the ways in from every spawn
// point to every shelf and of the area where waiting customers wander.
void ExpectLinesClear(hb::Engine& engine, size_t checkouts) {
  // The record closes what is not open yet on the first frames.
  engine.RunFor(0.5, 1.0 / 60);
  auto* spawner = engine.FindFirst<CustomerSpawner>();
  hb::NavWorld* nav = engine.FindSystem<hb::NavWorld>();
  ASSERT_TRUE(spawner && nav);
  nav->EnsureBaked();
  std::vector<Vec3> places;
  size_t open = 0;
  for (Cashier* checkout : engine.FindAll<Cashier>()) {
    if (!checkout->object()->CompareTag("Cashier")) continue;
    ++open;
    const std::string& name = checkout->object()->name;
    ASSERT_EQ(checkout->linePos.size(), name == "Checkout1" ? 8u : 6u) << name;
    for (auto& p : checkout->linePos) places.push_back(p->transform.position());
  }
  ASSERT_EQ(open, checkouts);
  std::vector<Vec3> zones;
  for (AreaInfo* a : engine.FindAll<AreaInfo>()) zones.push_back(a->transform().position());
  ASSERT_GE(zones.size(), 2u);
  // Two customers' width between a walker's middle and a queuing one's.
  const float clearance = 1.0f;
  for (auto& spawn : spawner->spawnLocations)
    for (Vec3 zone : zones) {
      std::vector<Vec3> path = nav->FindPath(spawn->transform.position(), zone);
      ASSERT_GE(path.size(), 2u) << "a way in from every spawn point to every shelf";
      for (size_t i = 0; i + 1 < path.size(); ++i)
        for (size_t k = 0; k < places.size(); ++k)
          EXPECT_GT(GroundDistance(places[k], path[i], path[i + 1]), clearance)
              << "the way in from " << spawn->transform.position().x << " to the shelf at (" << zone.x << ", " << zone.z
              << ") crosses line place " << k << " at (" << places[k].x << ", " << places[k].z << ")";
    }
  // Customers at an empty shelf wander up to 20 across and 10 deep from the
  // waiting area's centre: never into a line.
  hb::SceneObject* center = engine.FindWithTag("Center");
  ASSERT_TRUE(center);
  const Vec3 c = center->transform.position();
  for (size_t k = 0; k < places.size(); ++k) {
    const Vec3 p = places[k];
    const bool inArea = std::fabs(p.x - c.x) <= 20 + clearance && std::fabs(p.z - c.z) <= 10 + clearance;
    EXPECT_FALSE(inArea) << "line place " << k << " lies in the waiting area";
  }
}

TEST_F(ShopLayout, TheLineStandsClearOfTheWayInAndOfTheWaitingArea) { ExpectLinesClear(*engine, 1); }

// Later the shop holds every shelf and the second checkout with its lane.
struct FullShopLayout : ShopLayout {
  FullShopLayout() { opened = 14; }
};

TEST_F(FullShopLayout, BothLinesStandClearOfTheWaysInAndOfTheWaitingArea) { ExpectLinesClear(*engine, 2); }

TEST_F(ShopLayout, CustomersKeepApartWhileWalkingButNotInLine) {
  hb::SceneObject* player = engine->FindWithTag("Player");
  auto* checkout = engine->FindFirst<Cashier>();
  ASSERT_TRUE(player && checkout);
  int walking = 0, holding = 0;
  for (int s = 0; s < 60 && (walking == 0 || holding == 0); ++s) {
    for (Shelf* shelf : engine->FindAll<Shelf>())
      if (shelf->currentQuantity < 6) shelf->currentQuantity += 6;
    engine->RunFor(0.5, 1.0 / 60);
    for (AIController* ai : engine->FindAll<AIController>()) {
      if (!ai->customer || !ai->agent) continue;
      if (ai->holdsPlace) {
        ++holding;
        EXPECT_EQ(ai->agent->separationWeight, 0.0f) << "a queue stays a queue";
      } else {
        ++walking;
        EXPECT_GT(ai->agent->separationWeight, 0.0f) << "walkers do not walk through each other";
      }
    }
  }
  EXPECT_GT(walking, 0);
  EXPECT_GT(holding, 0);
}

}  // namespace
