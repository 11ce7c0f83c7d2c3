// The workplace events on the real gameplay scene with the bot playing:
// it drives the car at level 3 and what is left in the car is sold when the
// fuel runs out; from level 4 the zombie drains and the bot puts it to sleep;
// with nobody at the checkout, customers kept waiting steal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "OpenedWorld.h"
#include "app/Autoplay.h"
#include "app/StateSummary.h"
#include "game/core/GameManager.h"
#include "game/goods/Stack.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

namespace {

// Runs the scene with the bot for `seconds`; `prepare` sets the game up once
// it has started. Returns the state summary at the end.
nlohmann::json RunScene(const char* name, double seconds, const std::function<void(hb::Engine&)>& prepare,
                        std::vector<std::string> ignore = {}) {
  const auto dir = std::filesystem::temp_directory_path() /
                   (std::string("haybrook-events-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  hb::SettingsStore::Get().Open(dir.string());
  // The shop, its checkout and the farm's first places open, as a player has
  // them by the time the car is offered.
  world_test::StoreOpenedWorld(12, 0, {}, {});
  nlohmann::json state;
  {
    hb::Engine engine;
    hb::Random::Seed(5);
    engine.System<hb::AudioSystem>();
    engine.System<hb::Input>();
    world::RegisterScenes(engine);
    engine.LoadScene("Haybrook");
    engine.Frame(1.0 / 60);
    engine.RunFor(1.0, 1.0 / 60);
    prepare(engine);
    AutoplayBot::ignoredWords = std::move(ignore);
    StartAutoplay(engine);
    engine.RunFor(seconds, 1.0 / 60);
    state = BuildStateSummary(engine, true);
    AutoplayBot::ignoredWords.clear();
  }
  hb::SettingsStore::Get().OpenInMemory();
  std::filesystem::remove_all(dir);
  return state;
}

void Restock(hb::Engine& e) {
  for (Stack* s : e.FindAll<Stack>()) s->currentQuantity = s->stackLimit;
}

// One run covers the three events (a run of the whole scene is not cheap):
// level 4, the piles full, money in hand and nobody told to staff the checkout
// (nor to pay into the next pad, which lies beside it; the hired hands are
// off duty: a farm worker walking through a till staffs it too).
TEST(EventsRun, TheBotDrivesTheCarAndSleepsTheZombieWhileUnservedCustomersSteal) {
  nlohmann::json state = RunScene("all", 200,
                                  [](hb::Engine& e) {
                                    GameManager::instance->level = 4;
                                    GameManager::instance->money = 200;
                                    Restock(e);
                                    for (NewPlayer* n : e.FindAll<NewPlayer>(true)) n->object()->SetActive(false);
                                    for (AIController* ai : e.FindAll<AIController>(true))
                                      if (ai->famer || ai->shipper) ai->object()->SetActive(false);
                                  },
                                  {"checkout", "pad", "slap"});
  // A trip ended when the fuel ran out; a parked car holds nothing.
  EXPECT_GE(state["car"]["trips"].get<int>(), 1);
  if (!state["car"]["driving"].get<bool>()) {
    EXPECT_EQ(state["car"]["carried"].get<int>(), 0);
  }
  EXPECT_GT(state["zombie"]["drained"].get<float>(), 0.0f);
  EXPECT_GE(state["zombie"]["sleeps"].get<int>(), 1);
  EXPECT_GE(state["thefts"].get<int>(), 1);
  // What is served is not asserted: the car counts as the player, so a drive
  // past the checkout serves whoever waits at its front, as often as the
  // seeded path happens to pass it.
}

}  // namespace
