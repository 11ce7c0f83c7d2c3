// Real input end to end: the game runs in a window on a private X server,
// xdotool holds W down and then drags the mouse to the right through the X
// server, and the player must have walked up the screen (toward −z) and to
// its right (toward −x) when the game exits and writes its state.
//
// This test has to wait on the wall clock: the game runs in real time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ProcessHelpers.h"
#include "world/Environment.h"

namespace {

namespace fs = std::filesystem;
using namespace process_test;

TEST(XdotoolInput, HoldingWAndDraggingTheMouseWalkThePlayer) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/deps)";
  fs::path game = fs::canonical("/proc/self/exe").parent_path().parent_path() / "haybrook";
  ASSERT_TRUE(fs::exists(game)) << "the game binary is not built: " << game;

  fs::path dir = fs::temp_directory_path() / ("hb-xdotool-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string log = (dir / "log.txt").string();
  std::string state = (dir / "state.json").string();

  // A private X server on a display number nobody else is likely to hold.
  int display = 70 + getpid() % 400;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
         fs::exists("/tmp/.X" + std::to_string(display) + "-lock"))
    ++display;
  std::string disp = ":" + std::to_string(display);
  pid_t xvfb = Spawn({"Xvfb", disp, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, log);
  ASSERT_GT(xvfb, 0);
  struct Cleanup {
    pid_t pid;
    fs::path dir;
    ~Cleanup() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{xvfb, dir};
  for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) << ReadAll(log);

  std::vector<std::string> env = {"DISPLAY=" + disp, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                  "ASAN_OPTIONS=detect_leaks=0"};
  pid_t gamePid = Spawn({game.string(), "--scene", "Haybrook", "--seconds", "22", "--size", "640x360", "--state-out",
                         state, "--data-dir", (dir / "data").string()},
                        env, log);
  ASSERT_GT(gamePid, 0);

  // Input sent before the first frame is on screen can be seen late or all in
  // one frame (the first frame of a sanitizer build takes seconds under load),
  // so wait for the game to say it has presented one; its run time counts from
  // there.
  ASSERT_TRUE(WaitForLine(log, "First frame presented", 120)) << "the game never presented a frame\n" << ReadAll(log);
  // The frame after the first can take seconds more under load: a whole press
  // inside it would count for that one frame only. Wait until frames flow.
  ASSERT_TRUE(WaitForLine(log, "10 frames presented", 120)) << "the game stalled after its first frame\n"
                                                            << ReadAll(log);
  // Find the window, give it the keyboard, hold W for three seconds: on a
  // loaded machine a single frame can take over a second, and a press and
  // release seen in one frame move nobody.
  int rc = RunTool({"xdotool", "search", "--sync", "--name", "Haybrook", "windowfocus", "--sync"}, env, log, 60);
  ASSERT_EQ(rc, 0) << "the game window did not appear\n" << ReadAll(log);
  ASSERT_EQ(RunTool({"xdotool", "keydown", "w"}, env, log, 5), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  ASSERT_EQ(RunTool({"xdotool", "keyup", "w"}, env, log, 5), 0);
  // Then the mouse: press in the lower part of the window (the floating stick
  // appears there), drag to the right and hold for three seconds.
  ASSERT_EQ(
      RunTool({"xdotool",   "search", "--name",    "Haybrook", "mousemove", "--window", "%1",  "320",       "250",
               "mousedown", "1",      "mousemove", "--window", "%1",        "360",      "250", "mousemove", "--window",
               "%1",        "420",    "250",       "sleep",    "3",         "mouseup",  "1"},
              env, log, 10),
      0);

  int gameRc = WaitFor(gamePid, 30);
  if (gameRc == -1) {
    kill(gamePid, SIGKILL);
    waitpid(gamePid, nullptr, 0);
  }
  ASSERT_EQ(gameRc, 0) << ReadAll(log);
  auto json = nlohmann::json::parse(ReadAll(state), nullptr, false);
  ASSERT_FALSE(json.is_discarded()) << "no state written\n" << ReadAll(log);
  ASSERT_TRUE(json.contains("player")) << "no player in the scene\n" << json.dump();
  float x = json["player"]["x"].get<float>(), z = json["player"]["z"].get<float>();
  // W is stick up, which walks toward −z (up the screen); the drag to the
  // right is stick right, which walks toward −x.
  EXPECT_LT(z, world::kPlayerStart.z - 2.0f) << json.dump() << "\n" << ReadAll(log);
  EXPECT_LT(x, world::kPlayerStart.x - 2.0f) << json.dump() << "\n" << ReadAll(log);
}

}  // namespace
