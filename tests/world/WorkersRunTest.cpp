// The hired help of the gameplay scene, from a game whose hiring pads are
// open: every hand inside the entry that hires it, the farm workers' slap
// zones, the hired cashier at her till, and the farm and the shelves kept
// going with the player standing idle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "OpenedWorld.h"
#include "app/Autoplay.h"
#include "app/StateSummary.h"
#include "game/checkout/Cashier.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Shelf.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "game/player/PlayerControl.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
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
  static void Open(hb::Engine& engine, uint64_t seed) {
    hb::Random::Seed(seed);
    engine.System<hb::AudioSystem>();
    engine.System<hb::Input>().SetScreenSize({1280, 720});
    world::RegisterScenes(engine);
    engine.LoadScene("Haybrook");
  }
  // With the bot playing, from the first frame the scene is in place.
  static void OpenWithBot(hb::Engine& engine, uint64_t seed) {
    Open(engine, seed);
    engine.Frame(1.0 / 30);
    StartAutoplay(engine);
  }
};

TEST_F(WorkersRun, EveryHandWorksInsideTheEntryThatHiresIt) {
  hb::Engine engine;
  Open(engine, 3);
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

// Shown at a sleeper, the slap buttons cover none of the bottom bar's buttons
// (the boosts and the wheel) and stay on screen, whatever the window's shape.
TEST_F(WorkersRun, TheSlapButtonsStandClearOfTheBottomBar) {
  hb::Engine engine;
  Open(engine, 3);
  engine.RunFor(2.5, 1.0 / 60);  // past the HUD's entrance
  UIManager* ui = UIManager::instance.get();
  ASSERT_TRUE(ui && ui->BottomUI && ui->BottomUI->activeInHierarchy());
  for (hb::Vec2 size : {hb::Vec2{1280, 720}, hb::Vec2{720, 1280}, hb::Vec2{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    engine.System<hb::Input>().SetScreenSize(size);
    for (hb::SceneObject* slap : {ui->SLAPButton.get(), ui->cashierslap.get()}) {
      SCOPED_TRACE(slap->name);
      slap->SetActive(true);
      engine.Frame(1.0 / 60);
      engine.Frame(1.0 / 60);
      const hb::UiRect a = slap->GetComponent<hb::RectTransform>()->screenRect;
      EXPECT_GE(a.min.x, 0);
      EXPECT_GE(a.min.y, 0);
      EXPECT_LE(a.max.x, size.x);
      EXPECT_LE(a.max.y, size.y);
      int buttons = 0;
      for (hb::SceneObject* c : ui->BottomUI->children()) {
        if (!c->GetComponent<hb::Button>()) continue;
        ++buttons;
        const hb::UiRect b = c->GetComponent<hb::RectTransform>()->screenRect;
        const bool overlap = a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
        EXPECT_FALSE(overlap) << "covers " << c->name;
      }
      EXPECT_GE(buttons, 3);
      slap->SetActive(false);
    }
  }
}

// The bot walks up to a hand put to sleep and slaps it, and the summary
// holds how long the hand slept: the bot's reaction time.
TEST_F(WorkersRun, TheBotSlapsASleeperAndTheSummaryHoldsHowLongItSlept) {
  hb::Engine engine;
  OpenWithBot(engine, 5);
  engine.RunFor(2, 1.0 / 30);
  EXPECT_EQ(BuildStateSummary(engine, true)["slapReaction"]["slaps"], 0);

  // Well before any hand's own first nap (100 s at the soonest).
  AIController* field = engine.FindByName("Area_FieldWorker")->child(0)->GetComponentInChildren<AIController>();
  field->StopFarmerWork();
  const double fell = hb::Time::time();
  while (!field->kaam && hb::Time::time() < fell + 90) engine.Frame(1.0 / 30);
  ASSERT_TRUE(field->kaam) << "the bot never slapped the sleeper";
  const double slept = hb::Time::time() - fell;

  const nlohmann::json s = BuildStateSummary(engine, true);
  EXPECT_EQ(s["slaps"], 1);
  const nlohmann::json& r = s["slapReaction"];
  EXPECT_EQ(r["slaps"], 1);
  EXPECT_NEAR(r["meanSeconds"].get<double>(), slept, 1.0 / 30 + 1e-3);
  EXPECT_NEAR(r["maxSeconds"].get<double>(), slept, 1.0 / 30 + 1e-3);
  EXPECT_GT(slept, 0.5) << "it walked there first";
}

// Two hands close together: wherever the player stops near the sleeper's
// centre it touches both slap zones, and the awake hand's zone, the last one
// it touched, hides the button there. The bot finds the part of the
// sleeper's zone clear of the other's.
TEST_F(WorkersRun, TheBotSlapsASleeperWhoseZoneAnAwakeHandsOverlaps) {
  hb::Engine engine;
  OpenWithBot(engine, 5);
  engine.RunFor(2, 1.0 / 30);
  AIController* field = engine.FindByName("Area_FieldWorker")->child(0)->GetComponentInChildren<AIController>();
  AIController* factory = engine.FindByName("Area_FactoryWorker")->child(0)->GetComponentInChildren<AIController>();
  field->StopFarmerWork();
  engine.Frame(1.0 / 30);
  hb::NavAgent* other = factory->GetComponent<hb::NavAgent>();
  other->isStopped = true;
  ASSERT_TRUE(other->Warp(field->transform().position() + hb::Vec3{1.0f, 0, 0}));
  const double fell = hb::Time::time();
  while (!field->kaam && hb::Time::time() < fell + 60) engine.Frame(1.0 / 30);
  EXPECT_TRUE(field->kaam) << "not slapped within 60 s";
  EXPECT_TRUE(factory->kaam);
}

// A trip in the delivery car lasts minutes: the bot drives up to a sleeper
// and slaps it from the car.
TEST_F(WorkersRun, TheBotSlapsFromTheDeliveryCar) {
  hb::Engine engine;
  OpenWithBot(engine, 5);
  hb::SceneObject* walker = engine.FindByName("Player");
  hb::SceneObject* car = engine.FindByName("PlayerWithCar");
  ASSERT_TRUE(walker && car);
  walker->GetComponent<PlayerControl>()->GetCar(car->GetComponent<hb::TriggerVolume>());
  engine.RunFor(1, 1.0 / 30);
  auto driving = [&] { return hb::FindWithTag("Player") == car; };
  ASSERT_TRUE(driving());

  AIController* field = engine.FindByName("Area_FieldWorker")->child(0)->GetComponentInChildren<AIController>();
  field->StopFarmerWork();
  const double fell = hb::Time::time();
  while (!field->kaam && hb::Time::time() < fell + 90) engine.Frame(1.0 / 30);
  EXPECT_TRUE(field->kaam) << "not slapped within 90 s";
  EXPECT_TRUE(driving()) << "the trip ended first";
  EXPECT_EQ(field->slapped, 1);
}

}  // namespace
