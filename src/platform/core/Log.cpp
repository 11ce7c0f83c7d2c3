/*
 * Writes each log line to stderr and, while one is open, to an appended file, then hands the
 * unstamped text to the registered hooks. One state, guarded by one mutex, is shared by all of
 * this. Hooks run last, after the lock is released.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace hb {

namespace {
struct LogState {
  std::mutex mutex;
  std::FILE *file = nullptr;
  bool echoInfo = true;
  int nextHook = 1;
  std::map<int, Log::Hook> hooks;
};
// Built on the first call, so logging also works during static initialization elsewhere.
LogState &State() {
  static LogState s;
  return s;
}
} // namespace

const char *ToString(LogLevel level) {
  switch (level) {
  case LogLevel::Info:
    return "info";
  case LogLevel::Warning:
    return "warning";
  case LogLevel::Error:
    return "error";
  }
  return "?";
}

namespace {
// Local wall-clock time to the millisecond, so lines from different runs in
// one log file can be told apart and put beside what the player remembers.
std::string Stamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const int ms =
      int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  // The date takes 19 characters, so the milliseconds start at buf + 19, over the terminator: 7 ms
  // gives ".007".
  std::snprintf(buf + n, sizeof buf - n, ".%03d", ms);
  return buf;
}
} // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState &s = State();
  std::map<int, Hook> hooks;
  {
    std::lock_guard lock(s.mutex);
    const std::string stamp = Stamp();
    // Turning the echo off silences Info on stderr only; the file and the hooks still get it.
    if (level != LogLevel::Info || s.echoInfo)
      std::fprintf(stderr, "%s [%s] %.*s\n", stamp.c_str(), ToString(level),
                   (int)text.size(), text.data());
    if (s.file) {
      std::fprintf(s.file, "%s [%s] %.*s\n", stamp.c_str(), ToString(level),
                   (int)text.size(), text.data());
      // Flushed per line, so the last lines survive a crash of the process.
      std::fflush(s.file);
    }
    hooks = s.hooks;
  }
  // Calling a copy without the lock lets a hook log, add or remove hooks without deadlocking. A
  // hook removed meanwhile may still get this line.
  for (auto &[id, hook] : hooks)
    hook(level, text);
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void OpenFile(const std::string &path) {
  LogState &s = State();
  std::lock_guard lock(s.mutex);
  if (s.file)
    std::fclose(s.file);
  // If opening fails, file is null and Write skips it.
  s.file = std::fopen(path.c_str(), "a");
}

void CloseFile() {
  LogState &s = State();
  std::lock_guard lock(s.mutex);
  if (s.file)
    std::fclose(s.file);
  s.file = nullptr;
}

void SetEchoInfo(bool echo) {
  LogState &s = State();
  std::lock_guard lock(s.mutex);
  s.echoInfo = echo;
}

int AddHook(Hook hook) {
  LogState &s = State();
  std::lock_guard lock(s.mutex);
  // Ids count up from 1 and are not reused after removal.
  int id = s.nextHook++;
  s.hooks[id] = std::move(hook);
  return id;
}

void RemoveHook(int id) {
  LogState &s = State();
  std::lock_guard lock(s.mutex);
  s.hooks.erase(id);
}

} // namespace Log
} // namespace hb
