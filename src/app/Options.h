#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  double seconds = 0;          // headless: game seconds to run; windowed: 0 = until closed
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string dataDir;         // empty: the default data folder
  std::string stateOut;        // write the JSON state summary here at the end
  std::string timeline;        // write a CSV row of the game's progress every 10 game seconds
  bool autoplay = false;
  std::vector<std::string> autoplayIgnore;  // the bot skips goals whose name holds one of these words
  std::string screenshot;      // write the last frame as PNG and exit
  int frames = 0;              // frames to render before the screenshot
  int width = 1280, height = 720;
  std::string inputFile;       // scripted input replay
  bool offline = false;
  std::string ads;             // house-ads mode: fill, no-fill, fail-show or offline; empty: the setting
  double frameTime = 1.0 / 60.0;  // headless fixed frame time
  std::string scene;           // start scene: "splash" (window default), "Haybrook" (headless default), "demo"
  bool debug = false;          // debug content in the gameplay scene (the test pad)
  bool quiet = false;          // headless: keep information lines off standard error
  bool realtime = false;       // headless: keep wall-clock pace (frame by frame)
  std::vector<std::string> args;  // as given, for the log's header line

  // Runs for tools (headless, bot, screenshots) get a fresh data folder unless
  // one is given, so they never touch the player's save.
  bool toolRun() const { return headless || autoplay || !screenshot.empty(); }
};

// Parses argv. On a bad option fills `error` and returns nullopt.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
