#pragma once
// Running the game binary from a test: start it (no shell) with a changed
// environment, wait for it or for a log line, read what it wrote.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace process_test {

// The game binary beside the test binaries' folder.
inline std::filesystem::path GameBinary() {
  return std::filesystem::canonical("/proc/self/exe")
             .parent_path()
             .parent_path() /
         "haybrook";
}

inline bool OnPath(const std::string &tool) {
  const char *path = std::getenv("PATH");
  if (!path)
    return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0)
      return true;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return false;
}

// Starts argv (no shell) with extra environment entries; output goes to `log`.
inline pid_t Spawn(const std::vector<std::string> &argv,
                   const std::vector<std::string> &extraEnv,
                   const std::string &log) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    std::string kv = *e;
    bool overridden = false;
    for (auto &x : extraEnv)
      if (kv.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0)
        overridden = true;
    if (!overridden)
      env.push_back(kv);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char *> a, en;
  for (auto &s : argv)
    a.push_back(const_cast<char *>(s.c_str()));
  a.push_back(nullptr);
  for (auto &s : env)
    en.push_back(const_cast<char *>(s.c_str()));
  en.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), en.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Waits for a process up to `seconds`; returns its exit status or -1 on
// timeout.
inline int WaitFor(pid_t pid, double seconds) {
  auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

inline int RunTool(const std::vector<std::string> &argv,
                   const std::vector<std::string> &env, const std::string &log,
                   double timeout) {
  pid_t pid = Spawn(argv, env, log);
  if (pid < 0)
    return -2;
  int rc = WaitFor(pid, timeout);
  if (rc == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return rc;
}

inline std::string ReadAll(const std::string &path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Polls a growing log file for a line containing `text`.
inline bool WaitForLine(const std::string &path, const std::string &text,
                        double seconds) {
  auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (ReadAll(path).find(text) != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

} // namespace process_test
