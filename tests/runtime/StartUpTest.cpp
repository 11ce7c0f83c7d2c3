// The game binary as a player or a tool starts it: no display, tool runs and
// the player's save folder, the log's header, and kills at random moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>

#include "ProcessHelpers.h"
#include "game/core/GameData.h"
#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace process_test;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "hb-startup-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

int RunGame(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
            double timeout = 120) {
  std::vector<std::string> argv = {GameBinary().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunTool(argv, env, out, timeout);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Without a display the game would run on SDL's offscreen driver, seen by
// nobody.
TEST(StartUp, WithoutADisplayTheGameSaysSoInOneLineAndExits) {
  TempDir dir;
  const std::string out = (dir.path / "out.txt").string();
  int rc = RunGame({"--seconds", "1", "--data-dir", (dir.path / "data").string()},
                   {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"}, out);
  EXPECT_EQ(rc, 1);
  auto lines = Lines(ReadAll(out));
  ASSERT_EQ(lines.size(), 1u) << ReadAll(out);
  EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
  EXPECT_FALSE(fs::exists(dir.path / "data")) << "nothing is touched before the display is found";
}

// Tool runs get a temporary data folder; the player's (here a fake home) stays
// untouched. Every run's log starts with a timestamped header line.
TEST(StartUp, ToolRunsLeaveThePlayersSaveAlone) {
  TempDir home;
  const std::string out = (home.path / "out.txt").string();
  const std::vector<std::string> env = {"HOME=" + home.path.string(), "XDG_DATA_HOME=" + (home.path / "xdg").string(),
                                        "SDL_AUDIODRIVER=dummy"};
  for (auto args : {std::vector<std::string>{"--headless", "--seconds", "1"},
                    std::vector<std::string>{"--headless", "--autoplay", "--seconds", "1"}}) {
    fs::remove(out);
    ASSERT_EQ(RunGame(args, env, out), 0) << ReadAll(out);
    const std::string text = ReadAll(out);
    EXPECT_FALSE(fs::exists(home.path / "xdg" / "haybrook")) << text;
    EXPECT_FALSE(fs::exists(home.path / ".local")) << text;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("temporary folder (\\S+)"))) << text;
    const fs::path used = m[1].str();
    EXPECT_TRUE(fs::exists(used / "settings.json")) << used;
    const std::string log = ReadAll((used / "haybrook.log").string());
    auto lines = Lines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_search(lines[0], std::regex("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[info\\] "
                                                       "Haybrook \\S+ starts; options: --headless .*; data folder: ")))
        << lines[0];
    fs::remove_all(used);
  }
}

// A data folder that cannot be used leaves the game playable in memory.
TEST(StartUp, AnUnusableDataFolderKeepsTheGameRunning) {
  TempDir dir;
  const std::string out = (dir.path / "out.txt").string();
  std::ofstream(dir.path / "plain") << "a file, not a folder";
  int rc = RunGame({"--headless", "--seconds", "2", "--data-dir", (dir.path / "plain").string()},
                   {"SDL_AUDIODRIVER=dummy"}, out);
  EXPECT_EQ(rc, 0) << ReadAll(out);
  EXPECT_NE(ReadAll(out).find("kept in memory only"), std::string::npos) << ReadAll(out);
  EXPECT_EQ(ReadAll((dir.path / "plain").string()), "a file, not a folder");
}

// Killed at any moment, the game leaves a save that reads and holds all but
// the last autosave interval of play.
TEST(StartUp, AKilledRunLosesAtMostTenSecondsOfPlay) {
  // One moment in each stretch of the first autosave intervals, the last one
  // past the first full interval.
  std::mt19937 rng(20261223);
  std::uniform_real_distribution<double> moment(0, 1.5);
  const double from[] = {1.5, 4.5, 8.0, 11.8};
  struct Run {
    TempDir dir;
    pid_t pid = -1;
    double killAfter = 0;
    std::chrono::steady_clock::time_point started;
    bool killed = false;
    ~Run() {
      if (pid > 0 && !killed) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  };
  std::vector<Run> runs(4);
  for (size_t i = 0; i < runs.size(); ++i) {
    Run& r = runs[i];
    r.killAfter = from[i] + moment(rng);
    r.pid = Spawn({GameBinary().string(), "--headless", "--realtime", "--autoplay", "--seconds", "60", "--data-dir",
                   (r.dir.path / "data").string()},
                  {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, (r.dir.path / "out.txt").string());
    ASSERT_GT(r.pid, 0);
  }
  // Each run's clock starts when its first frame is done; all are watched at
  // once, so a slow start of one does not make the others look younger.
  {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    size_t seen = 0;
    std::vector<bool> started(runs.size(), false);
    while (seen < runs.size() && std::chrono::steady_clock::now() < until) {
      for (size_t i = 0; i < runs.size(); ++i) {
        if (started[i] ||
            ReadAll((runs[i].dir.path / "out.txt").string()).find("First frame done") == std::string::npos)
          continue;
        started[i] = true;
        runs[i].started = std::chrono::steady_clock::now();
        ++seen;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (size_t i = 0; i < runs.size(); ++i)
      ASSERT_TRUE(started[i]) << ReadAll((runs[i].dir.path / "out.txt").string());
  }
  // Kill each at its moment, earliest first.
  std::vector<Run*> order;
  for (Run& r : runs) order.push_back(&r);
  std::sort(order.begin(), order.end(), [](Run* a, Run* b) { return a->killAfter < b->killAfter; });
  for (Run* r : order) {
    std::this_thread::sleep_until(r->started + std::chrono::duration<double>(r->killAfter));
    kill(r->pid, SIGKILL);
    waitpid(r->pid, nullptr, 0);
    r->killed = true;
    r->killAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - r->started).count();
  }
  for (Run& r : runs) {
    SCOPED_TRACE("killed after " + std::to_string(r.killAfter) + " s");
    hb::SettingsStore store;
    ASSERT_TRUE(store.Open((r.dir.path / "data").string()));
    if (!store.HasKey("GameData")) {
      // A new game is first saved one game second in; on a loaded machine the
      // game clock can lag the wall clock that far, and a kill before that
      // first save loses less than the interval, which is what is promised.
      EXPECT_LT(r.killAfter, 10.0) << ReadAll((r.dir.path / "out.txt").string());
      continue;
    }
    auto record = GameData::FromJson(store.GetString("GameData"));
    ASSERT_TRUE(record);
    // The run may fall behind the wall clock on a busy machine, never ahead.
    EXPECT_LE(record->totalPlayTime, r.killAfter + 0.3);
    EXPECT_GE(record->totalPlayTime, r.killAfter - 10.0 - 0.5);
  }
}

}  // namespace
