// The progress timeline: a header and one row every 10 game seconds, with
// the values of that moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Timeline.h"
#include "game/core/GameManager.h"
#include "platform/store/SettingsStore.h"

TEST(Timeline, WritesAHeaderAndARowEveryTenGameSeconds) {
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine e;
  auto* gm = e.CreateObject("GameManager")->AddComponent<GameManager>();
  const auto path = std::filesystem::temp_directory_path() / ("timeline-" + std::to_string(::getpid()) + ".csv");
  ASSERT_TRUE(StartTimeline(e, path.string(), false));
  e.Frame(1.0 / 60);
  gm->money = 42.5f;
  for (int i = 0; i < 60 * 25; ++i) e.Frame(1.0 / 60);
  gm->money = 7;
  for (int i = 0; i < 60 * 10; ++i) e.Frame(1.0 / 60);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(path);
  ASSERT_EQ(lines.size(), 4u);  // header, 10 s, 20 s, 30 s
  EXPECT_EQ(lines[0], TimelineWriter::kHeader);
  EXPECT_EQ(lines[1].substr(0, lines[1].find(',', 6)), "10.00,42.50");
  EXPECT_EQ(lines[3].substr(0, lines[3].find(',', 6)), "30.00,7.00");
  // Level 1, the first entry, nothing open, no sales, no upgrades; no fps when headless.
  EXPECT_NE(lines[3].find(",1,0.00,0,0,0,0,0,0,0,"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[3].back(), ',');
}

TEST(Timeline, AFileThatCannotBeWrittenIsReported) {
  hb::SettingsStore::Get().OpenInMemory();
  hb::Engine e;
  EXPECT_FALSE(StartTimeline(e, "/nonexistent-folder/for/timeline.csv", false));
}
