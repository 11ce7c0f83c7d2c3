// The scenes before the game: splash → MainMenu → Haybrook with a loading bar,
// and the procedural icons they draw with.
#include <gtest/gtest.h>

#include "game/shell/LoadingScreen.h"
#include "game/shell/UI.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"
#include "world/MenuScenes.h"
#include "world/Sprites.h"

using namespace hb;

namespace {

// The gameplay scene stands in as several empty stages, so the bar has steps to show.
void RegisterTestScenes(Engine& e, int* gameStagesRun) {
  e.AddSceneToBuild({"splash", {[] { world::BuildSplashScene(); }}});
  e.AddSceneToBuild({"MainMenu", {[] { world::BuildMainMenuScene(); }}});
  std::vector<std::function<void()>> stages;
  for (int i = 0; i < 4; ++i)
    stages.push_back([gameStagesRun] {
      ++*gameStagesRun;
      Engine::Get().CreateObject("GameRoot");
    });
  e.AddSceneToBuild({"Haybrook", stages});
}

}  // namespace

TEST(MenuScenes, LoadInOrderWithProgressRisingToOne) {
  Engine e;
  Input::Get().SetScreenSize({720, 1280});
  SettingsStore::Get().OpenInMemory();
  SettingsStore::Get().DeleteAll();
  SettingsStore::Get().SetInt("privacyAccepted", 1);  // a later boot: no consent panel
  int gameStages = 0;
  RegisterTestScenes(e, &gameStages);
  e.LoadScene("splash");
  std::vector<std::string> order;
  std::vector<float> bar;
  auto track = [&] {
    std::string now = e.activeScene() ? e.activeScene()->name() : "";
    if (order.empty() || order.back() != now) order.push_back(now);
    if (auto* l = e.FindFirst<LoadingScreen>(); l && l->Loading && l->Loading->activeSelf() && l->Loading_2_Image)
      bar.push_back(l->Loading_2_Image->fillAmount);
  };

  // The company screen stays up two seconds, and half a second later the menu loads.
  for (int i = 0; i < 60; ++i) {
    e.Frame(1.0 / 60);
    track();
  }
  EXPECT_EQ(order.back(), "splash");
  ASSERT_TRUE(UI::instance);
  EXPECT_TRUE(UI::instance->splashUi.companyPanel->activeSelf());
  for (int i = 0; i < 180 && order.back() != "MainMenu"; ++i) {
    e.Frame(1.0 / 60);
    track();
  }
  ASSERT_EQ(order.back(), "MainMenu");

  // Press the start button where it is drawn.
  e.Frame(1.0 / 60);
  auto* menu = e.FindFirst<world::MenuFlow>();
  ASSERT_TRUE(menu && menu->startButton);
  Vec2 c = menu->startButton->GetComponent<RectTransform>()->screenRect.center();
  Vec2 at = UiSystem::Get().UiToWindow(c);
  Input::Get().InjectPointerDown(at);
  e.Frame(1.0 / 60);
  Input::Get().InjectPointerUp(at);
  e.Frame(1.0 / 60);
  EXPECT_FALSE(menu->startButton->object()->activeSelf());
  for (int i = 0; i < 400 && order.back() != "Haybrook"; ++i) {
    track();
    e.Frame(1.0 / 60);
  }
  track();
  ASSERT_EQ(order, (std::vector<std::string>{"splash", "MainMenu", "Haybrook"}));
  EXPECT_EQ(gameStages, 4);
  // The overlay showed the bar; it never fell back and was full when the
  // gameplay scene began to load.
  ASSERT_GE(bar.size(), 2u);
  for (size_t i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]);
  EXPECT_GE(bar.back(), 1.0f);
  EXPECT_TRUE(e.FindByName("GameRoot"));
  EXPECT_FALSE(e.FindByName("MenuCanvas"));
}

TEST(MenuScenes, DebugPanelTogglesWithF1AndShowsTheSampleInBothFonts) {
  Engine e;
  SceneObject* root = world::BuildDebugPanel();
  e.Frame(1.0 / 60);
  auto* dbg = root->GetComponent<world::DebugPanel>();
  ASSERT_TRUE(dbg && dbg->panel);
  EXPECT_FALSE(dbg->panel->activeSelf());
  Input::Get().InjectKey(Key::F1, true);
  e.Frame(1.0 / 60);
  Input::Get().InjectKey(Key::F1, false);
  EXPECT_TRUE(dbg->panel->activeSelf());
  e.RunFor(0.6);
  EXPECT_NE(dbg->stats->text.find("objects"), std::string::npos);
  auto* plain = dbg->panel->FindChild("SamplePlain")->GetComponent<Text>();
  auto* outlined = dbg->panel->FindChild("SampleOutline")->GetComponent<Text>();
  EXPECT_EQ(plain->text, world::kVietnameseSample);
  EXPECT_EQ(outlined->text, world::kVietnameseSample);
  EXPECT_FALSE(plain->font->outline);
  EXPECT_TRUE(outlined->font->outline);
}

TEST(Sprites, EveryIconIsPaintedAndDistinct) {
  SpriteAtlas atlas;
  world::PaintSprites(atlas);
  std::vector<std::string> names = {"coin", "money",      "star",         "checkout",   "arrow", "arrow_edge", "hand",
                                    "lock", "mood_happy", "mood_waiting", "mood_angry", "sleep", "bubble",     "barn"};
  for (int id = 1; id <= 9; ++id) names.push_back(world::ProductSprite(id));
  const UiImage& page = *atlas.page();
  std::vector<uint64_t> sums;
  for (const std::string& n : names) {
    const SpriteRef* s = atlas.Find(n);
    ASSERT_TRUE(s) << n;
    int x0 = int(s->uvMin.x * page.width), y0 = int(s->uvMin.y * page.height);
    int covered = 0;
    uint64_t sum = 0;
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) {
        const uint8_t* p = &page.rgba[(size_t(y0 + y) * page.width + x0 + x) * 4];
        covered += p[3] > 128;
        sum += p[0] * 3 + p[1] * 5 + p[2] * 7 + p[3];
      }
    // An icon covers a good part of its cell and leaves its corners clear.
    EXPECT_GT(covered, s->width * s->height / 5) << n;
    EXPECT_EQ(page.rgba[(size_t(y0) * page.width + x0) * 4 + 3], 0) << n;
    for (uint64_t other : sums) EXPECT_NE(sum, other) << n << " looks like another icon";
    sums.push_back(sum);
  }
}
