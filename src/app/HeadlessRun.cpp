#include "app/HeadlessRun.h"

#include "app/Autoplay.h"
#include "app/DemoScene.h"
#include "app/StateSummary.h"
#include "platform/app/Application.h"
#include "platform/app/HouseAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "world/Sections.h"

bool SetUpServices(const Options& o) {
  std::string dir = o.dataDir.empty() ? hb::DefaultDataDir() : o.dataDir;
  if (!hb::SettingsStore::Get().Open(dir)) {
    hb::Log::Error("cannot use the data folder " + dir);
    return false;
  }
  hb::Log::OpenFile(hb::SettingsStore::Get().directory() + "/haybrook.log");
  hb::Application::SetOfflineOverride(o.offline ? 1 : -1);
  hb::ads::HouseAds::SetModeOverride(hb::ads::ParseHouseAdsMode(o.ads));
  return true;
}

int RunHeadless(const Options& o) {
  hb::Log::SetEchoInfo(!o.quiet);
  if (!SetUpServices(o)) return 1;
  hb::Engine engine;
  hb::Random::Seed(o.seed);
  engine.System<hb::AudioSystem>();  // the silent backend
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
  if (o.autoplay && !demo) StartAutoplay(engine);

  engine.RunFor(o.seconds - (demo ? 0 : o.frameTime), o.frameTime);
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
