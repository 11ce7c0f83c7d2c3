/*
 * Checks loading scenes from the build list, at once by name and step by step by index. A scene is
 * a name with a list of functions that create its objects. The async test steps frames until the
 * load reports done, then checks that the old scene's objects are gone.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace hb;

TEST(Scenes, AsyncLoadReportsProgressThenActivatesAndReplaces) {
  Engine e;
  // Raises the flag in OnCreate, which shows when the loading scene's objects become active.
  struct Probe : Component {
    bool* created;
    explicit Probe(bool* c) : created(c) {}
    void OnCreate() override { *created = true; }
  };
  bool createdB = false;
  e.AddSceneToBuild({"a", {[&] { e.CreateObject("in-a"); }}});
  e.AddSceneToBuild({"b",
                     {[&] { e.CreateObject("b1")->AddComponent<Probe>(&createdB); },
                      [&] { e.CreateObject("b2"); }, [&] { e.CreateObject("b3"); }}});
  e.LoadScene("a");
  e.Frame(1.0 / 60);
  ASSERT_NE(e.FindByName("in-a"), nullptr);
  EXPECT_EQ(e.activeScene()->name(), "a");

  // Indices follow the order of AddSceneToBuild, so 1 is "b".
  auto op = e.LoadSceneAsync(1);
  ASSERT_TRUE(op);
  std::vector<float> progress;
  while (!op->isDone) {
    e.Frame(1.0 / 60);
    progress.push_back(op->progress);
    if (!op->isDone) {
      EXPECT_FALSE(createdB) << "objects of a loading scene stay inactive";
    }
  }
  EXPECT_TRUE(createdB);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0f);
  // One entry per frame: the load has to spread over at least three frames.
  EXPECT_GE(progress.size(), 3u);
  EXPECT_EQ(e.FindByName("in-a"), nullptr);
  EXPECT_NE(e.FindByName("b3"), nullptr);
  EXPECT_EQ(e.activeScene()->buildIndex(), 1);
  // New objects land in the active scene.
  EXPECT_EQ(e.CreateObject("late")->scene(), e.activeScene());
}

TEST(Scenes, UnknownSceneIsLoggedNotLoaded) {
  Engine e;
  std::vector<std::string> errors;
  int hook = Log::AddHook([&](LogLevel l, std::string_view t) {
    if (l == LogLevel::Error) errors.emplace_back(t);
  });
  e.LoadScene("nowhere");
  EXPECT_EQ(e.LoadSceneAsync(7), nullptr);
  // The hook writes to the local errors, so it must go before they do.
  Log::RemoveHook(hook);
  EXPECT_EQ(errors.size(), 2u);
}
