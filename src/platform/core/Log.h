#pragma once
// The platform log: information, warning and error lines to standard error and
// to a log file. Tests install a hook to read the exact texts the rules quote.
#include <functional>
#include <string>
#include <string_view>

namespace hb {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Opens (appends to) a log file; lines before this go to standard error only.
void OpenFile(const std::string& path);
void CloseFile();
// Quiet keeps information lines off standard error (headless runs, tests).
void SetEchoInfo(bool echo);

using Hook = std::function<void(LogLevel, std::string_view)>;
// Returns an id for RemoveHook.
int AddHook(Hook hook);
void RemoveHook(int id);
}  // namespace Log

const char* ToString(LogLevel level);

}  // namespace hb
