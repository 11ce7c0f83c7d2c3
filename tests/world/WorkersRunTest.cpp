// The hired help of the gameplay scene, from a game whose hiring pads are
// open: every hand inside the entry that hires it, the farm workers' slap
// zones, the hired cashier at her till, and the farm and the shelves kept
// going with the player standing idle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "OpenedWorld.h"
#include "game/checkout/Cashier.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Shelf.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "world/NapShow.h"
#include "world/Sections.h"

namespace {

struct Hand {
  const char* entry;
  const char* tag;
  const char* tagFarm;
};

constexpr Hand kHands[] = {{"FieldWorker", "Farmer", "Farm"},
                           {"PenWorker", "Farmer", "Farm2"},
                           {"FactoryWorker", "Farmer", "Farm3"},
                           {"Shipper1", "Shipper", ""},
                           {"Shipper2", "Shipper", ""}};

class WorkersRun : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("haybrook-workers-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    hb::SettingsStore::Get().Open(dir.string());
    // Everything up to the hired cashier open, every hiring pad opened, the
    // piles full and the shelves thin.
    world_test::StoreOpenedWorld(11, 0, {2, 2, 2, 0, 0}, {16, 16, 0, 16, 0});
    std::optional<GameData> r = GameData::FromJson(hb::SettingsStore::Get().GetString("GameData"));
    ASSERT_TRUE(r);
    r->videoAdShopUnlocked = {0, 1, 2, 3, 4};
    hb::SettingsStore::Get().SetString("GameData", r->ToJson());
  }
  void TearDown() override {
    hb::SettingsStore::Get().OpenInMemory();
    std::filesystem::remove_all(dir);
  }
};

TEST_F(WorkersRun, EveryHandWorksInsideTheEntryThatHiresIt) {
  hb::Engine engine;
  hb::Random::Seed(3);
  engine.System<hb::AudioSystem>();
  engine.System<hb::Input>();
  world::RegisterScenes(engine);
  engine.LoadScene("Haybrook");
  engine.RunFor(0.5, 1.0 / 60);

  for (const Hand& h : kHands) {
    SCOPED_TRACE(h.entry);
    hb::SceneObject* content = engine.FindByName(std::string("Area_") + h.entry)->child(0);
    ASSERT_TRUE(content->activeInHierarchy()) << "restored open";
    AIController* ai = content->GetComponentInChildren<AIController>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->object()->tag(), h.tag);
    EXPECT_EQ(ai->tagFarm, h.tagFarm);
    EXPECT_TRUE(ai->kaam);
    hb::SceneObject* model = ai->object()->child(0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, "Model") << "the model comes first";
    if (ai->famer) {
      // The slap zone hangs three levels below the worker's root.
      hb::SceneObject* zone = ai->object()->child(1)->child(0)->child(0);
      EXPECT_EQ(zone->tag(), "STOP");
    } else {
      EXPECT_TRUE(ai->waitingSpot);
    }
  }
  hb::SceneObject* cashierEntry = engine.FindByName("Area_HiredCashier")->child(0);
  NewPlayer* np = cashierEntry->GetComponentInChildren<NewPlayer>();
  ASSERT_NE(np, nullptr);
  EXPECT_TRUE(np->initialized);
  EXPECT_EQ(np->object()->tag(), "MoneyReciver");
  Cashier* till = engine.FindByName("Checkout1")->GetComponent<Cashier>();
  EXPECT_TRUE(till->cashierIsHere) << "she staffs checkout 1";

  // With the player standing idle, the hands plant the fields and stock the shelves.
  int32_t stockedBefore = 0;
  for (Shelf* s : engine.FindAll<Shelf>()) stockedBefore += s->stocked;
  engine.RunFor(45, 1.0 / 30);
  int32_t planted = 0, stocked = 0;
  for (FarmSlot* f : engine.FindAll<FarmSlot>())
    if (f->isFarm && (f->farmStatus != 0 || f->harvests > 0)) ++planted;
  for (Shelf* s : engine.FindAll<Shelf>()) stocked += s->stocked;
  EXPECT_GE(planted, 4);
  EXPECT_GT(stocked, stockedBefore);

  // Put to sleep, a hand shows its Zs.
  AIController* field = engine.FindByName("Area_FieldWorker")->child(0)->GetComponentInChildren<AIController>();
  field->StopFarmerWork();
  engine.Frame(1.0 / 30);
  world::NapShow* show = field->object()->GetComponentInChildren<world::NapShow>();
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(show->asleep());
  for (auto& z : show->zs) EXPECT_TRUE(z->object()->activeInHierarchy());
}

}  // namespace
