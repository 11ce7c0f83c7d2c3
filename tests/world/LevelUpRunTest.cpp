// A whole level-up on the real gameplay scene, headless: experience reaches
// the threshold, the level-up is announced, the free reward is taken the way
// the level-up popup takes it, the game quits, and a second run on the same
// data folder gets level, money and experience back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/shell/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

namespace {

// Stands in for the level-up popup controller, which starts the reward
// routine on itself.
struct RewardPopup : hb::Component {};

constexpr double kStep = 1.0 / 60.0;

// Starts the gameplay scene the way the headless run does.
void OpenHaybrook(hb::Engine& e) {
  hb::Random::Seed(7);
  e.System<hb::AudioSystem>();  // the silent backend
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("Haybrook");
  e.Frame(kStep);  // the load runs at the end of this frame
  e.RunFor(0.5, kStep);
}

int CountPlayed(const hb::SilentAudioBackend& silent, size_t from, const std::string& clip) {
  int n = 0;
  for (size_t i = from; i < silent.played.size(); ++i) n += silent.played[i].clip == clip;
  return n;
}

TEST(LevelUpRunTest, GainingExperienceLevelsUpSavesAndIsRestored) {
  const auto dir = std::filesystem::temp_directory_path() / ("hb-levelup-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto& store = hb::SettingsStore::Get();
  ASSERT_TRUE(store.Open(dir.string()));
  float paid = 250, exp = 0;  // what the first run ends with
  {
    hb::Engine e;
    OpenHaybrook(e);
    ASSERT_TRUE(GameManager::instance && SoundManager::instance && DataManager::instance);
    GameManager& gm = *GameManager::instance;
    ASSERT_TRUE(gm.load);
    ASSERT_EQ(gm.level, 1);
    ASSERT_EQ(gm.NatureEnv.size(), 10u);
    ASSERT_EQ(gm.WarCity.size(), 10u);
    auto& silent = *e.System<hb::AudioSystem>().silent();
    const std::string fanfare = SoundManager::instance->sounds.at(2)->name;
    gm.money = 250;

    // Just short of the threshold nothing is announced.
    gm.currentExp = gm.maxExp - 0.1f;
    size_t mark = silent.played.size();
    e.RunFor(0.25, kStep);
    EXPECT_TRUE(gm.gainExp);
    EXPECT_EQ(CountPlayed(silent, mark, fanfare), 0);

    // What a reward landing on the HUD would do: experience reaches maxExp.
    gm.currentExp += 0.1f;
    ASSERT_GE(gm.currentExp, gm.maxExp);
    mark = silent.played.size();
    e.Frame(kStep);
    EXPECT_FALSE(gm.gainExp);
    EXPECT_EQ(CountPlayed(silent, mark, fanfare), 1);
    EXPECT_EQ(gm.currentExp, gm.maxExp);
    gm.draggable = false;  // the popup is up: the announcement does not repeat
    mark = silent.played.size();
    gm.currentExp = 3;  // whatever lands meanwhile, the bar stays full
    e.RunFor(0.5, kStep);
    EXPECT_EQ(CountPlayed(silent, mark, fanfare), 0);
    EXPECT_EQ(gm.currentExp, 100.0f);
    EXPECT_EQ(gm.level, 1);

    // The popup's free reward: the announced money and a tenth of the next
    // level's experience, computed before the level rises.
    const float money = gm.reward, bonus = gm.maxExp * 1.3f / 10.0f;
    EXPECT_EQ(money, 30.000002f);
    EXPECT_FLOAT_EQ(bonus, 13.0f);
    auto* popup = e.CreateObject("LevelUpPopup")->AddComponent<RewardPopup>();
    popup->StartRoutine(gm.GiveLevelUpReward(money, bonus, false));
    gm.draggable = true;  // the popup closes
    EXPECT_EQ(gm.level, 2);
    EXPECT_TRUE(gm.gainExp);
    EXPECT_EQ(gm.currentExp, 0);
    EXPECT_FLOAT_EQ(gm.maxExp, 130);
    EXPECT_FLOAT_EQ(gm.reward, 39);
    EXPECT_EQ(gm.maxCart, 11);

    // The reward flies to the HUD: nothing is credited before the first icon
    // lands (1 to 1.5 s after it started), then each icon brings a fifth.
    e.RunFor(0.98, kStep);
    EXPECT_EQ(gm.level, 2);
    EXPECT_EQ(gm.money, 250);
    EXPECT_EQ(gm.currentExp, 0);
    e.RunFor(1.2, kStep);  // the last icon has landed and its experience climbed
    for (int i = 0; i < 5; ++i) paid += money / 5;
    EXPECT_EQ(gm.money, paid);
    EXPECT_NEAR(gm.currentExp, 13.0f, 1e-4f);
    EXPECT_EQ(gm.level, 2);
    EXPECT_TRUE(gm.gainExp);
    EXPECT_EQ(CountPlayed(silent, mark, fanfare), 0);
    // The environment follows the new level once the rounds are done.
    EXPECT_TRUE(gm.NatureEnv[1]->activeSelf());
    EXPECT_FALSE(gm.WarCity[1]->activeSelf());
    EXPECT_FALSE(gm.NatureEnv[2]->activeSelf());
    // Taking the reward saved the new level at once.
    {
      auto saved = GameData::FromJson(store.GetString("GameData"));
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->level, 2);
    }

    // Experience from elsewhere (an opened pad) before quitting.
    gm.currentExp += 42.5f;
    exp = gm.currentExp;
    e.RunFor(0.25, kStep);
    e.SendAppQuit();
  }
  {
    std::ifstream f(dir / "settings.json");
    ASSERT_TRUE(f);
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    ASSERT_TRUE(j["values"]["GameData"].contains("text"));
  }
  {
    ASSERT_TRUE(store.Open(dir.string()));
    hb::Engine e;
    OpenHaybrook(e);
    ASSERT_TRUE(GameManager::instance);
    GameManager& gm = *GameManager::instance;
    EXPECT_EQ(gm.level, 2);
    EXPECT_EQ(gm.money, paid);
    EXPECT_EQ(gm.currentExp, exp);
    EXPECT_FLOAT_EQ(gm.maxExp, 130);
    EXPECT_EQ(gm.maxCart, 11);
    EXPECT_TRUE(gm.gainExp);
    EXPECT_TRUE(gm.NatureEnv[1]->activeSelf());
    EXPECT_FALSE(gm.WarCity[1]->activeSelf());
  }
  store.OpenInMemory();
  std::filesystem::remove_all(dir);
}

}  // namespace
