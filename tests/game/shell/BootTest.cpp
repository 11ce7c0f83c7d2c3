// The boot scene: the company screen, the consent panel on the first run only,
// the hand-over to the menu with the loading display, the consent links, and
// the menu's loader and the small start-up components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/LoadingManager.h"
#include "game/shell/LoadingScreen.h"
#include "game/shell/OptimizeTerrain.h"
#include "game/shell/SplashManager.h"
#include "game/shell/Ticker.h"
#include "game/shell/UI.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/render/Terrain.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

// Each test runs the real scene flow on a private engine, with an in-memory settings store and a
// process launcher that only records what it is asked to start. Tests load a scene, advance
// simulated time and read the result through the helpers at the bottom.
class BootTest : public ::testing::Test {
 protected:
  hb::Engine e;
  // One entry per launch request, holding its full argument list; nothing is started.
  std::vector<std::vector<std::string>> spawned;

  void SetUp() override {
    hb::SettingsStore::Get().OpenInMemory();
    // The store is reached through a global accessor, so the wipe keeps a consent flag or volume
    // from one test out of the next.
    hb::SettingsStore::Get().DeleteAll();
    // The callback holds this fixture's address. Returning true reports every launch as a success.
    hb::Application::SetSpawner([this](const std::vector<std::string>& argv) {
      spawned.push_back(argv);
      return true;
    });
    e.AddSceneToBuild({"splash", {[] { BuildBoot(); }}});
    // Several stages each, so a load takes a few frames as a real one does.
    e.AddSceneToBuild({"MainMenu", Stages("MenuRoot")});
    e.AddSceneToBuild({"Haybrook", Stages("GameRoot")});
  }
  // Without this the global spawner would keep pointing at a destroyed fixture.
  void TearDown() override { hb::Application::SetSpawner(nullptr); }

  // Gives a scene six build stages, each adding one object called name. The lambdas copy only the
  // pointer, so name must outlive the scene registration; the string literals passed in SetUp do.
  static std::vector<std::function<void()>> Stages(const char* name) {
    std::vector<std::function<void()>> stages;
    for (int i = 0; i < 6; ++i) stages.push_back([name] { hb::Engine::Get().CreateObject(name); });
    return stages;
  }

  static void BuildBoot() {
    hb::Engine& e = hb::Engine::Get();
    // The scope lasts to the end of the function, so it covers every component added and every
    // field wired below.
    hb::ConstructionScope scope(e);
    hb::SceneObject* root = e.CreateObject("Boot");
    auto* ui = root->AddComponent<UI>();
    hb::SceneObject* loading = e.CreateObject("LoadingPanel", root);
    ui->loadingUi.loadingPanel = loading;
    ui->loadingUi.loadingPanelLoadingSlider = e.CreateObject("Bar", loading)->AddComponent<hb::Slider>();
    ui->loadingUi.loadingPanelLoadingPercent = e.CreateObject("Percent", loading)->AddComponent<hb::Text>();
    ui->loadingUi.loadingPanelApplicationVersion = e.CreateObject("Version", loading)->AddComponent<hb::Text>();
    ui->splashUi.companyPanel = e.CreateObject("Company", root);
    ui->splashUi.privacyPanel = e.CreateObject("Privacy", root);
    // Starts hidden, so a visible consent panel in a test can only come from the boot flow.
    ui->splashUi.privacyPanel->SetActive(false);
    ui->splashUi.applicationTitle.emplace_back(e.CreateObject("Title", root)->AddComponent<hb::Text>());
    ui->splashUi.applicationTitle.emplace_back();  // an empty entry is skipped
    root->AddComponent<LoadingManager>();
    auto* splash = root->AddComponent<SplashManager>();
    // The tests' waits are built on this value: the company screen ends at 3 s, and the hand-over
    // takes another 0.5 s.
    splash->comapanyScreenTime = 3;
    splash->privacyPolicyLink = "https://haybrook.example/privacy";
    splash->termsOfServicesLink = "https://haybrook.example/terms";
    // Ends in an open query value because the application identifier is appended when the link is
    // opened.
    splash->playStoreLink = "https://store.example/details?id=";
  }

  void Seconds(double s) { e.RunFor(s, 1.0 / 60); }
  // With no active scene this gives an empty string, so a comparison fails cleanly instead of
  // dereferencing null.
  std::string Active() { return e.activeScene() ? e.activeScene()->name() : ""; }
  // Looked up again on each call, since loading a scene can replace the instance.
  UI* ui() { return UI::instance.get(); }
  // A reference whose object is gone counts as not shown. Only the object's own flag is read, so a
  // hidden parent makes no difference.
  bool Shown(const hb::Ref<hb::SceneObject>& o) { return o && o->activeSelf(); }
};

TEST_F(BootTest, FirstBootWaitsOnTheConsentPanelAndAcceptingStoresTheFiveValues) {
  e.LoadScene("splash");
  Seconds(0.1);
  EXPECT_TRUE(Shown(ui()->splashUi.companyPanel));
  EXPECT_EQ(ui()->splashUi.applicationTitle[0]->text, hb::Application::productName());
  EXPECT_EQ(ui()->loadingUi.loadingPanelApplicationVersion->text, "V" + hb::Application::version());
  // Now at 2.9 s, just short of the 3 s company screen; the next wait moves to 3.1 s, just past
  // it.
  Seconds(2.8);
  EXPECT_TRUE(Shown(ui()->splashUi.companyPanel));
  Seconds(0.2);
  EXPECT_FALSE(Shown(ui()->splashUi.companyPanel));
  EXPECT_TRUE(Shown(ui()->splashUi.privacyPanel));
  Seconds(20);  // nothing happens until the player chooses
  EXPECT_EQ(Active(), "splash");
  EXPECT_TRUE(Shown(ui()->splashUi.privacyPanel));

  // Held as a reference because the menu load may destroy the boot scene. The check after the
  // hand-over therefore accepts a panel that is gone as well as one that is inactive.
  hb::Ref<hb::SceneObject> privacy = ui()->splashUi.privacyPanel;
  SplashManager::instance->AcceptPrivacy();
  SplashManager::instance->AcceptPrivacy();  // a second tap starts no second hand-over
  // Both taps land in the same frame, so one routine means the second tap was ignored.
  EXPECT_EQ(SplashManager::instance->routineCount(), 1u);
  hb::SettingsStore& st = hb::SettingsStore::Get();
  EXPECT_EQ(st.GetInt("privacyAccepted"), 1);
  EXPECT_EQ(st.GetInt("vibration"), 1);
  EXPECT_FLOAT_EQ(st.GetFloat("soundVolume"), 0.4f);
  EXPECT_FLOAT_EQ(st.GetFloat("musicVolume"), 0.5f);
  EXPECT_FLOAT_EQ(st.GetFloat("sensitivity"), 2.5f);
  // Accepting stores the five values at once, but this key is written only at the hand-over.
  EXPECT_FALSE(st.HasKey("ShowModeSelectionPanel"));
  Seconds(0.45);
  EXPECT_TRUE(Shown(privacy));
  EXPECT_FALSE(e.GetSceneByName("MainMenu"));
  // 0.5 s after accepting, the panels go (uncovering the loading panel) and the menu loads.
  Seconds(0.1);
  EXPECT_TRUE(!privacy || !privacy->activeSelf());
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(st.GetInt("ShowModeSelectionPanel", -1), 0);
  // Leaves about twelve frames for the six menu stages to finish.
  Seconds(0.2);
  EXPECT_EQ(Active(), "MainMenu");
}

TEST_F(BootTest, LaterBootsSkipTheConsentAndAResetAsksAgain) {
  hb::SettingsStore::Get().SetInt("privacyAccepted", 1);
  e.LoadScene("splash");
  // At 3.2 s the company screen is over but the 0.5 s hand-over is not, so the boot scene is still
  // active with no consent panel. By 3.7 s the menu has taken over.
  Seconds(3.2);
  EXPECT_FALSE(Shown(ui()->splashUi.privacyPanel));
  EXPECT_EQ(Active(), "splash");
  Seconds(0.5);
  EXPECT_EQ(Active(), "MainMenu");

  // A progress reset clears every setting and reloads the boot scene.
  hb::SettingsStore::Get().DeleteAll();
  e.LoadScene("splash");
  Seconds(3.5);
  EXPECT_EQ(Active(), "splash");
  EXPECT_TRUE(Shown(ui()->splashUi.privacyPanel));
}

TEST_F(BootTest, TheLinksOpenWithoutAShellAndAnUnsafeOneIsRefused) {
  e.LoadScene("splash");
  // Only a moment of the company screen passes, so the boot scene, and with it the raw pointer
  // taken next, stays valid for the whole test.
  Seconds(0.1);
  SplashManager* s = SplashManager::instance.get();
  s->OpenPrivacyPolicy();
  s->OpenTermsOfUse();
  s->OpenRateUs();
  ASSERT_EQ(spawned.size(), 3u);
  const std::string want[] = {"https://haybrook.example/privacy", "https://haybrook.example/terms",
                              "https://store.example/details?id=" + hb::Application::identifier()};
  for (size_t i = 0; i < 3; ++i) {
    // At least a program name and the link, so the last argument cannot be the program itself.
    ASSERT_GE(spawned[i].size(), 2u);
    EXPECT_EQ(spawned[i].back(), want[i]);  // one argument, handed over as it is
    for (const std::string& arg : spawned[i]) EXPECT_TRUE(arg != "sh" && arg != "/bin/sh" && arg != "-c") << arg;
  }
  // The first three have an accepted scheme but contain shell characters; the last two have other
  // schemes. The count must stay at 3 after all five.
  for (const char* bad : {"https://haybrook.example/a;reboot", "https://haybrook.example/$(reboot)",
                          "https://haybrook.example/`id`", "file:///etc/passwd", "javascript:alert(1)"}) {
    s->privacyPolicyLink = bad;
    s->OpenPrivacyPolicy();
  }
  EXPECT_EQ(spawned.size(), 3u);
}

TEST_F(BootTest, ThePercentShowsTheProgressOverNineTenths) {
  struct Case {
    float progress;
    float bar;
    const char* text;
  };
  // Progress is divided by 0.9 and capped at 1: 0.45 / 0.9 gives 0.5 and "50%", while 1 / 0.9
  // would pass 1 and is held at "100%".
  for (Case c : {Case{0, 0, "0%"}, Case{0.45f, 0.5f, "50%"}, Case{0.9f, 1, "100%"}, Case{1, 1, "100%"}}) {
    EXPECT_FLOAT_EQ(LoadingManager::DisplayedProgress(c.progress), c.bar);
    EXPECT_EQ(LoadingManager::PercentText(c.progress), c.text);
  }
}

TEST_F(BootTest, TheLoadingPanelShowsTheLoadWhileTheMenuBuilds) {
  hb::SettingsStore::Get().SetInt("privacyAccepted", 1);
  e.LoadScene("splash");
  // Three frames past the 3.5 s hand-over: the load has begun, but its six stages keep the boot
  // scene active.
  Seconds(3.5 + 3.0 / 60);
  ASSERT_EQ(Active(), "splash");
  // The load is under way: the bar and the text follow it.
  hb::Slider* bar = ui()->loadingUi.loadingPanelLoadingSlider.get();
  hb::Text* pct = ui()->loadingUi.loadingPanelLoadingPercent.get();
  ASSERT_TRUE(bar && pct);
  // Multiplying by 0.9 turns the bar value back into raw progress, so the text matches only if
  // both come from the same reading. A bar at 0.5 gives 0.45, which must print "50%".
  EXPECT_EQ(pct->text, LoadingManager::PercentText(bar->value * 0.9f));
}

class MenuLoaderTest : public BootTest {
 protected:
  // Builds a loader with its overlay hidden and its fill at zero, so any change the tests see
  // comes from the loader. Callers wrap the result in a reference because the scene load may
  // destroy it.
  LoadingScreen* MakeLoader() {
    hb::SceneObject* o = e.CreateObject("Menu");
    auto* l = o->AddComponent<LoadingScreen>();
    l->Loading = e.CreateObject("Overlay", o);
    l->Loading->SetActive(false);
    l->Loading_2_Image = e.CreateObject("Fill", o)->AddComponent<hb::Image>();
    l->Loading_2_Image->fillAmount = 0;
    return l;
  }
};

TEST_F(MenuLoaderTest, ThirtySecondsAfterStartTheBarIsFullAtItsFirstFrame) {
  e.LoadScene("MainMenu");
  // The bar's step is a quarter of the time since the app started, and 5 is a full bar. After the
  // 2 s wait the clock is at 32 s, so the first step is about 8, already past full.
  Seconds(30);
  hb::Ref<LoadingScreen> l(MakeLoader());
  l->play();
  EXPECT_TRUE(l->Loading->activeSelf());
  Seconds(1.95);  // the start control waits 2 s before the bar runs
  ASSERT_FALSE(l->loadBegun);
  Seconds(0.1);
  // The loader must still exist before its fields are read, as the load it started could have
  // removed it.
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->loadBegun);
  EXPECT_GE(l->barValue, 8.0f);
  Seconds(0.5);
  EXPECT_EQ(Active(), "Haybrook");
}

TEST_F(MenuLoaderTest, SeventeenSecondsAfterStartTheBarWaitsHalfASecondAtEightyFive) {
  e.LoadScene("MainMenu");
  // Stops one frame short so that the single frame after Loadingbar lands on 17 s.
  Seconds(17 - 1.0 / 60);
  hb::Ref<LoadingScreen> l(MakeLoader());
  // Called directly to skip the 2 s wait that play adds.
  l->Loadingbar();
  e.Frame(1.0 / 60);
  ASSERT_FALSE(l->loadBegun);
  // 17 s after the app started the first step is 4.25: the bar shows 0.85 and waits.
  EXPECT_NEAR(l->Loading_2_Image->fillAmount, 0.85f, 0.002f);
  // The two waits sit either side of the half-second pause: 0.45 s is too early, 0.52 s is past
  // it.
  Seconds(0.45);
  EXPECT_FALSE(l->loadBegun);
  Seconds(0.07);
  ASSERT_TRUE(l);
  EXPECT_TRUE(l->loadBegun);
  EXPECT_FLOAT_EQ(l->Loading_2_Image->fillAmount, 1.0f);
}

TEST(TickerTest, FiresAtMostOncePerFrame) {
  hb::Engine e;
  int ticks = 0;
  // The action list is static and this callback refers to a local counter, so it has to be cleared
  // before the test returns.
  Ticker::onTickAction.push_back([&] { ++ticks; });
  e.CreateObject("Ticker")->AddComponent<Ticker>();
  e.Frame(1.0 / 60);
  // Five frames of 0.25 s cover twelve tick periods yet give five ticks. The surplus is dropped,
  // or the short frames below would fire more than twice.
  for (int i = 0; i < 5; ++i) e.Frame(0.25);  // each longer than two ticks
  EXPECT_EQ(ticks, 5);
  // 14 / 60 is about 0.23 s, room for two ticks: 5 + 2 = 7.
  for (int i = 0; i < 14; ++i) e.Frame(1.0 / 60);  // short frames: a tick every 0.1 s
  EXPECT_EQ(ticks, 7);
  Ticker::onTickAction.clear();
}

TEST(OptimizeTerrainTest, AMissingTerrainOnlyLogsAndAPresentOneTakesTheSettings) {
  hb::Engine e;
  std::vector<std::string> errors;
  // The hook writes to a local vector, so it is removed once the frame has run.
  int hook = hb::Log::AddHook([&](hb::LogLevel l, std::string_view t) {
    if (l == hb::LogLevel::Error) errors.emplace_back(t);
  });
  e.CreateObject("Lonely")->AddComponent<OptimizeTerrain>();
  hb::SceneObject* o = e.CreateObject("Ground");
  auto* terrain = o->AddComponent<hb::Terrain>();
  terrain->terrainData = std::make_shared<hb::TerrainData>();
  // A ramp along x on a coarse grid: resampled to 512 it stays the same ramp.
  std::vector<float> h(33 * 33);
  // Height depends on x alone, rising from 0 to 1 over 33 samples.
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) h[size_t(z * 33 + x)] = float(x) / 32.0f;
  terrain->terrainData->SetHeights(33, h);
  o->AddComponent<OptimizeTerrain>();
  e.Frame(1.0 / 60);
  hb::Log::RemoveHook(hook);
  // Comparing the whole list also proves that the object with a terrain logged no error.
  EXPECT_EQ(errors, std::vector<std::string>{"Terrain component not found."});
  hb::TerrainData& d = *terrain->terrainData;
  EXPECT_EQ(d.heightmapResolution(), 512);
  EXPECT_EQ(d.alphamapResolution(), 512);
  EXPECT_EQ(d.detailResolution(), 1024);
  EXPECT_EQ(d.detailPatchesPerSide(), 8);
  // A quarter of the way along x must be a quarter of the full height; the z of 100 has no effect
  // on this ramp.
  EXPECT_NEAR(d.SampleHeight(d.size.x * 0.25f, 100), d.size.y * 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(d.wavingGrassSpeed, 0.4f);
  EXPECT_FLOAT_EQ(terrain->detailObjectDensity, 0.8f);
  EXPECT_FLOAT_EQ(terrain->heightmapPixelError, 5);
}

}  // namespace
