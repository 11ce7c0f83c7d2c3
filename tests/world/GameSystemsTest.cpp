// The game-state section of the gameplay scene, and a whole run that saves on
// quit and is restored by the next one from the same data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/StateSections.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"
#include "world/Sounds.h"

namespace {

TEST(GameSystemsTest, SectionBuildsTheManagersAndTheDecoration) {
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine e;
  auto& silent = *e.System<hb::AudioSystem>().silent();
  world::BuildGameSystems();
  ASSERT_TRUE(GameManager::instance);
  ASSERT_TRUE(DataManager::instance);
  ASSERT_TRUE(SoundManager::instance);
  ASSERT_TRUE(LanguageManager::instance);
  EXPECT_TRUE(hb::SettingsStore::Get().HasKey("MultiplierRef"));

  GameManager& gm = *GameManager::instance;
  EXPECT_EQ(gm.moneyPerPack, 10);
  ASSERT_EQ(gm.NatureEnv.size(), 10u);
  ASSERT_EQ(gm.WarCity.size(), 10u);
  EXPECT_EQ(SoundManager::instance->sounds.size(), 13u);
  EXPECT_TRUE(LanguageManager::instance->file);
  EXPECT_TRUE(LanguageManager::instance->VNIOutline && LanguageManager::instance->VNIOutline->outline);
  EXPECT_FALSE(LanguageManager::instance->EN->outline);

  e.Frame(1.0 / 60);
  // Level 1 of a new game: the ruins stand, nothing green yet.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(gm.WarCity[i]->activeSelf()) << i;
    EXPECT_FALSE(gm.NatureEnv[i]->activeSelf()) << i;
  }
  // The music plays its loop at the music volume.
  bool music = false;
  for (auto& v : silent.voices) music |= v.playing && v.loop && v.clip == world::MusicLoop() && v.volume == 0.05f;
  EXPECT_TRUE(music);

  gm.money = 30.000002f;
  gm.incomeBoostTime = 12.5f;
  nlohmann::json state;
  WriteCoreState(state);
  EXPECT_EQ(state["money"].dump(), "30.000002");
  EXPECT_EQ(state["level"], 1);
  EXPECT_EQ(state["maxExp"], 100.0);
  EXPECT_EQ(state["maxCart"], 10);
  EXPECT_EQ(state["currentUnlocked"], 0);
  EXPECT_EQ(state["incomeBoostTime"], 12.5);
  for (const char* key : {"currentExp", "speedBoostTime", "incomeBoost", "speedBoost", "truckTime", "freeSpinTimer",
                          "interTimer", "inactiveTimer", "playTimer", "totalPlayTime", "gainExp"})
    EXPECT_TRUE(state.contains(key)) << key;
}

// Quitting and starting again with the same data folder gives the game back.
TEST(GameSystemsTest, QuitAndRestartRestoresTheGame) {
  const auto dir = std::filesystem::temp_directory_path() / ("hb-restart-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto& store = hb::SettingsStore::Get();
  {
    ASSERT_TRUE(store.Open(dir.string()));
    hb::Engine e;
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.RunFor(1.0);
    ASSERT_TRUE(GameManager::instance);
    GameManager& gm = *GameManager::instance;
    gm.money = 1234.5f;
    gm.currentExp = 120;  // past the level-1 threshold: the level-up is announced
    e.RunFor(0.5);
    EXPECT_FALSE(gm.gainExp);
    gm.level = 3;
    gm.currentExp = 50;
    gm.gainExp = true;
    gm.UpdateStats();
    e.SendAppQuit();
  }
  {
    std::ifstream f(dir / "settings.json");
    ASSERT_TRUE(f);
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    EXPECT_FALSE(j.is_discarded());
  }
  {
    ASSERT_TRUE(store.Open(dir.string()));
    ASSERT_TRUE(store.HasKey("GameData"));
    hb::Engine e;
    world::RegisterScenes(e);
    e.LoadScene("Haybrook");
    e.RunFor(0.5);
    ASSERT_TRUE(GameManager::instance);
    GameManager& gm = *GameManager::instance;
    EXPECT_EQ(gm.money, 1234.5f);
    EXPECT_EQ(gm.level, 3);
    EXPECT_EQ(gm.currentExp, 50);
    EXPECT_FLOAT_EQ(gm.maxExp, 169);
    // Level 3: the first three ruins have given way.
    EXPECT_TRUE(gm.NatureEnv[2]->activeSelf());
    EXPECT_FALSE(gm.WarCity[2]->activeSelf());
    EXPECT_TRUE(gm.WarCity[3]->activeSelf());
  }
  store.OpenInMemory();
  std::filesystem::remove_all(dir);
}

}  // namespace
