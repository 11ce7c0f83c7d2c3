// The title menu's "New game": it asks first; "No" changes nothing, "Yes"
// wipes the progress (the price multiplier doubles) and restarts from the boot
// scene.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "world/Sections.h"

namespace {

// Hidden buttons are skipped, so null means "not on screen"; that is how the test tells whether
// the question is up. Check the result before calling Click on it.
hb::Button *ButtonNamed(hb::Engine &e, const std::string &name) {
  for (hb::Button *b : e.FindAll<hb::Button>())
    if (b->object()->name == name && b->object()->activeInHierarchy())
      return b;
  return nullptr;
}

TEST(NewGame, TheMenuButtonAsksAndOnlyYesStartsOver) {
  hb::SettingsStore &store = hb::SettingsStore::Get();
  store.OpenInMemory();
  // Progress, multiplier and a sound setting are all seeded, so the checks after "Yes" can tell
  // what is wiped from what is carried over.
  store.SetString("GameData", R"({"money":500,"level":4})");
  store.SetInt("MultiplierRef", 2);
  store.SetFloat("music", 0.25f);
  hb::Engine e;
  e.System<hb::AudioSystem>();
  e.System<hb::Input>();
  world::RegisterScenes(e);
  e.LoadScene("MainMenu");
  e.RunFor(0.1, 1.0 / 60);

  ASSERT_TRUE(ButtonNamed(e, "NewGameButton"));
  EXPECT_FALSE(ButtonNamed(e, "Yes")) << "the question waits for the button";
  ButtonNamed(e, "NewGameButton")->Click();
  ASSERT_TRUE(ButtonNamed(e, "No"));
  ButtonNamed(e, "No")->Click();
  // A scene load waits for the end of a frame, so a restart wrongly set off by "No" would show
  // only after some frames.
  e.RunFor(0.1, 1.0 / 60);
  EXPECT_FALSE(ButtonNamed(e, "Yes"));
  EXPECT_EQ(store.GetString("GameData"), R"({"money":500,"level":4})");
  EXPECT_EQ(e.activeScene()->name(), "MainMenu");

  ButtonNamed(e, "NewGameButton")->Click();
  ASSERT_TRUE(ButtonNamed(e, "Yes"));
  ButtonNamed(e, "Yes")->Click();
  e.RunFor(0.1, 1.0 / 60);
  EXPECT_FALSE(store.HasKey("GameData"));
  EXPECT_FALSE(store.HasKey("music"));
  // The seeded 2 doubles to 4, and a store size of 1 proves no other key survived.
  EXPECT_EQ(store.GetInt("MultiplierRef"), 4);
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(e.activeScene()->name(), "splash");
  // The store is shared by the whole process and outlives this engine.
  store.OpenInMemory();
}

} // namespace
