#include "platform/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace hb {

namespace {
struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool echoInfo = true;
  int nextHook = 1;
  std::map<int, Log::Hook> hooks;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::map<int, Hook> hooks;
  {
    std::lock_guard lock(s.mutex);
    if (level != LogLevel::Info || s.echoInfo)
      std::fprintf(stderr, "[%s] %.*s\n", ToString(level), (int)text.size(), text.data());
    if (s.file) {
      std::fprintf(s.file, "[%s] %.*s\n", ToString(level), (int)text.size(), text.data());
      std::fflush(s.file);
    }
    hooks = s.hooks;
  }
  for (auto& [id, hook] : hooks) hook(level, text);
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = std::fopen(path.c_str(), "a");
}

void CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void SetEchoInfo(bool echo) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.echoInfo = echo;
}

int AddHook(Hook hook) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextHook++;
  s.hooks[id] = std::move(hook);
  return id;
}

void RemoveHook(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.hooks.erase(id);
}

}  // namespace Log
}  // namespace hb
