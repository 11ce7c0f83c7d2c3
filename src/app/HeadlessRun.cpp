#include "app/HeadlessRun.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/Autoplay.h"
#include "app/DemoScene.h"
#include "app/StateSummary.h"
#include "app/Timeline.h"
#include "platform/app/Application.h"
#include "platform/app/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavWorld.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

bool SetUpServices(const Options& o) {
  namespace fs = std::filesystem;
  std::string dir = o.dataDir;
  std::string toolNote;
  if (dir.empty() && o.toolRun()) {
    std::string tmpl = (fs::temp_directory_path() / "haybrook-run-XXXXXX").string();
    if (mkdtemp(tmpl.data())) {
      dir = tmpl;
      toolNote = "Tool run: settings and log go to the temporary folder " + dir +
                 " (give --data-dir to choose one); the player's save is not touched";
    }
  }
  if (dir.empty()) dir = hb::DefaultDataDir();
  // The log opens first, so whatever the store finds wrong reaches the file a
  // player looking for lost progress would read.
  std::error_code ec;
  fs::create_directories(dir, ec);
  hb::Log::OpenFile(dir + "/haybrook.log");
  std::string options;
  for (const std::string& a : o.args) options += (options.empty() ? "" : " ") + a;
  hb::Log::Info(hb::Application::productName() + " " + hb::Application::version() +
                " starts; options: " + (options.empty() ? "(none)" : options) + "; data folder: " + dir);
  if (!toolNote.empty()) hb::Log::Info(toolNote);
  // When the folder or file cannot be used the store keeps progress in memory
  // (it has said why) and the game shows a notice; play goes on.
  const bool stored = hb::SettingsStore::Get().Open(dir);
  hb::Application::SetOfflineOverride(o.offline ? 1 : -1);
  // Baked navigation meshes are kept next to the settings, so a world seen
  // before starts without baking; with no usable folder every start bakes.
  hb::NavWorld::cacheDirectory = stored && !dir.empty() ? dir + "/cache" : std::string();
#ifdef HB_NAVMESH_DIR
  hb::NavWorld::shippedDirectory = HB_NAVMESH_DIR;
#endif
  world::debugContent = o.debug;
  hb::ads::HouseAds::SetModeOverride(hb::ads::ParseHouseAdsMode(o.ads));
  return true;
}

int RunHeadless(const Options& o) {
  hb::Log::SetEchoInfo(!o.quiet);
  if (!SetUpServices(o)) return 1;
  hb::Engine engine;
  engine.framesDrawn = false;  // no window
  hb::Random::Seed(o.seed);
  engine.System<hb::AudioSystem>();  // the silent backend
  hb::Log::Info("Headless run: no sound device is opened; sounds are played silently");
  if (!o.realtime) hb::ads::HouseAds::SetLatencyOverride(0.0f);
  hb::Input& input = engine.System<hb::Input>();
  if (!o.inputFile.empty() && !input.LoadReplay(o.inputFile)) return 2;

  bool demo = o.scene == "demo";
  if (demo) {
    BuildDemoScene();
  } else {
    world::RegisterScenes(engine);
    engine.LoadScene(o.scene.empty() ? "Haybrook" : o.scene);
    engine.Frame(o.frameTime);  // the load runs at the end of the first frame
  }
  // Tests that stop a run from outside count from this line.
  hb::Log::Info("First frame done");
  AutoplayBot::ignoredWords = o.autoplayIgnore;
  if (o.autoplay && !demo) StartAutoplay(engine);
  if (!o.timeline.empty() && !demo && !StartTimeline(engine, o.timeline, false)) return 2;

  const double left = o.seconds - (demo ? 0 : o.frameTime);
  if (o.realtime) {
    // Frame by frame at wall-clock pace, for tests that stop a run from
    // outside.
    const auto start = std::chrono::steady_clock::now();
    for (double ran = 0; ran + 1e-9 < left && !engine.quitRequested(); ran += o.frameTime) {
      engine.Frame(o.frameTime);
      std::this_thread::sleep_until(start + std::chrono::duration<double>(ran + o.frameTime));
    }
  } else {
    engine.RunFor(left, o.frameTime);
  }
  engine.SendAppQuit();

  int rc = 0;
  if (!o.stateOut.empty()) {
    nlohmann::json summary = BuildStateSummary(engine, !demo && engine.GetSceneByName("Haybrook"));
    if (demo) WriteDemoState(summary);
    if (!WriteStateSummary(summary, o.stateOut)) rc = 1;
  }
  hb::Log::CloseFile();
  return rc;
}
