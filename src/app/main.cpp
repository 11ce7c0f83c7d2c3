// haybrook: the game in a window, or headless for tests, benchmarks and the bot.
#include <cstdio>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "platform/app/Application.h"

#ifdef HB_WINDOWED
#include "app/WindowedRun.h"
#endif

// Parses the arguments after the program name and leaves at the first case that applies: bad
// options, help, version, a headless run, then the window. Its own failures return 2, and a run's
// result is passed on as the exit code.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "haybrook: %s\n\n%s", error.c_str(), UsageText().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("%s %s\n", hb::Application::productName().c_str(), hb::Application::version().c_str());
    return 0;
  }
  // Tested ahead of the build switch, so a headless run starts in either build.
  if (options->headless) return RunHeadless(*options);
#ifdef HB_WINDOWED
  return RunWindowed(*options);
#else
  std::fprintf(stderr, "haybrook: this build has no window support; run with --headless\n");
  return 2;
#endif
}
