// The build order of the scenes. The gameplay scene is built in four sections;
// an asynchronous load runs one section a frame, so the loading bar moves.
#include "game/ui/MoneyReadout.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiBuild.h"
#include "world/Sprites.h"
#include "platform/ui/JoystickView.h"
#include "world/MenuScenes.h"
#include "world/Sections.h"
#include "world/Texts.h"

namespace world {

namespace {

// Money and level at the top of the screen, until the full HUD exists.
void BuildMoneyReadout() {
  EnsureSprites();
  hb::Canvas* canvas = hb::ui::MakeCanvas("ReadoutCanvas", 10);
  hb::SceneObject* c = canvas->object();
  auto* pill = hb::ui::MakeImage(c, "MoneyPill", {0.5f, 1}, {0, -40}, {340, 110},
                                 hb::Color{0.12f, 0.16f, 0.22f, 0.72f}, {}, 55);
  pill->object()->GetComponent<hb::RectTransform>()->pivot = {0.5f, 1};
  pill->raycastTarget = false;
  hb::SceneObject* p = pill->object();
  auto* coin = hb::ui::MakeImage(p, "Coin", {0, 0.5f}, {62, 0}, {84, 84}, hb::Color{1, 1, 1, 1}, "coin");
  coin->raycastTarget = false;
  coin->preserveAspect = true;
  auto* money = hb::ui::MakeText(p, "Money", {0, 0.5f}, {222, 0}, {220, 90}, "0", 64,
                                 hb::Color::Hex(0xFFF8EE), hb::Fonts::Outlined());
  money->align = hb::TextAlign::Left;
  auto* level = hb::ui::MakeText(c, "Level", {0, 1}, {120, -95}, {220, 80}, "", 52,
                                 hb::Color::Hex(0xFFD447), hb::Fonts::Outlined());
  auto* levelLabel = level->object()->AddComponent<LanguageLabel>();
  levelLabel->index = TextId::kLevelShort;
  levelLabel->outline = true;
  levelLabel->text = level;
  auto* readout = c->AddComponent<MoneyReadout>();
  readout->moneyText = money;
  readout->levelLabel = levelLabel;
}

}  // namespace

void RegisterScenes(hb::Engine& engine) {
  engine.AddSceneToBuild({"splash", {[] { BuildSplashScene(); }}});
  engine.AddSceneToBuild({"MainMenu", {[] { BuildMainMenuScene(); }}});
  // The F1 debug panel and the on-screen stick ride along with the environment.
  engine.AddSceneToBuild({"Haybrook",
                          {[] {
                             BuildEnvironment();
                             BuildDebugPanel();
                             hb::JoystickView::Make();
                           },
                           [] { BuildGameSystems(); }, [] { BuildGoodsAndPlayer(); },
                           [] {
                             BuildShop();
                             BuildMoneyReadout();
                             BuildRewards();
                           }}});
}

}  // namespace world
