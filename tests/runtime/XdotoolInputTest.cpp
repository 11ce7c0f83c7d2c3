// Real input end to end: the game runs in a window on a private X server,
// xdotool holds W down and then drags the mouse to the right through the X
// server, and the player must have walked up the screen (toward −z) and to
// its right (toward −x) when the game exits and writes its state.
//
// This test has to wait on the wall clock: the game runs in real time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "world/Environment.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Starts argv (no shell) with extra environment entries; output goes to `log`.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool overridden = false;
    for (auto& x : extraEnv)
      if (kv.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) overridden = true;
    if (!overridden) env.push_back(kv);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> a, en;
  for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (auto& s : env) en.push_back(const_cast<char*>(s.c_str()));
  en.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), en.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Waits for a process up to `seconds`; returns its exit status or -1 on timeout.
int WaitFor(pid_t pid, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

int RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
        double timeout) {
  pid_t pid = Spawn(argv, env, log);
  if (pid < 0) return -2;
  int rc = WaitFor(pid, timeout);
  if (rc == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return rc;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Polls a growing log file for a line containing `text`.
bool WaitForLine(const std::string& path, const std::string& text, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (ReadAll(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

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

  std::vector<std::string> env = {"DISPLAY=" + disp, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
  pid_t gamePid = Spawn({game.string(), "--scene", "Haybrook", "--seconds", "9", "--size", "640x360", "--state-out",
                         state, "--data-dir", (dir / "data").string()},
                        env, log);
  ASSERT_GT(gamePid, 0);

  // Input sent before the first frame is on screen can be seen late or all in
  // one frame (the first frame of a sanitizer build takes seconds under load),
  // so wait for the game to say it has presented one; its run time counts from there.
  ASSERT_TRUE(WaitForLine(log, "First frame presented", 120)) << "the game never presented a frame\n" << ReadAll(log);
  // Find the window, give it the keyboard, hold W for a second and a half.
  int rc = RunTool({"xdotool", "search", "--sync", "--name", "Haybrook", "windowfocus", "--sync"}, env, log, 60);
  ASSERT_EQ(rc, 0) << "the game window did not appear\n" << ReadAll(log);
  ASSERT_EQ(RunTool({"xdotool", "keydown", "w"}, env, log, 5), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(RunTool({"xdotool", "keyup", "w"}, env, log, 5), 0);
  // Then the mouse: press in the lower part of the window (the floating stick
  // appears there), drag to the right and hold for a second and a half.
  ASSERT_EQ(RunTool({"xdotool", "search", "--name", "Haybrook", "mousemove", "--window", "%1", "320", "250",
                     "mousedown", "1", "mousemove", "--window", "%1", "360", "250", "mousemove", "--window", "%1",
                     "420", "250", "sleep", "1.5", "mouseup", "1"},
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
  EXPECT_LT(z, world::kPlayerStart.z - 2.0f) << json.dump();
  EXPECT_LT(x, world::kPlayerStart.x - 2.0f) << json.dump();
}

}  // namespace
