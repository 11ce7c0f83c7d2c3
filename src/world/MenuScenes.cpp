/*
 * Builds the main menu and the debug panel out of UI objects and runs the small components behind
 * them. The builders create the widgets, then hand pointers to MenuFlow or DebugPanel, whose
 * methods do the work from button presses or once a frame. Pressing play hides the start button
 * and starts the LoadingScreen. From then on the loading overlay's active flag is the shared sign
 * that a load is running: it stops a second start and tells the new-game button that the menu is
 * busy.
 */
#include "world/MenuScenes.h"

#include <cmath>
#include <cstdio>

#include "game/shell/LanguageLabel.h"
#include "game/shell/LanguageManager.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/render/RenderStats.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiSystem.h"
#include "world/NewGameDialog.h"
#include "world/Sprites.h"
#include "world/Texts.h"

namespace world {

using hb::Color;
using hb::SceneObject;
using hb::Vec2;

namespace {

const Color kInk = Color::Hex(0x3A2E39);
const Color kCream = Color::Hex(0xFFF8EE);
const Color kLeaf = Color::Hex(0x5CC45A);
const Color kSun = Color::Hex(0xFFD447);

hb::SceneObject* Backdrop(hb::SceneObject* canvas, const std::string& sprite) {
  auto* rt = hb::ui::MakeStretch(canvas, "Backdrop");
  auto* img = rt->object()->AddComponent<hb::Image>(Color{1, 1, 1, 1}, sprite);
  img->raycastTarget = false;
  return rt->object();
}

// The loading overlay: a bar (its fill is LoadingScreen's Loading_2_Image) and
// the "Loading..." line, hidden until the start control is pressed.
LoadingScreen* MakeLoadingOverlay(hb::SceneObject* canvas, float y, Color track, Color fill, Color textColor) {
  auto* group = hb::ui::MakeRect(canvas, "Loading", {0.5f, 0.5f}, {0, y}, {760, 150});
  auto* back = hb::ui::MakeImage(group->object(), "Bar", {0.5f, 0.5f}, {0, -30}, {720, 44}, track, {}, 22);
  back->raycastTarget = false;
  // Inset by 4 units all round: 720 - 712 and 44 - 36 are both 8, and the corner radius drops from
  // 22 to 18 to match.
  auto* bar = hb::ui::MakeImage(back->object(), "Fill", {0.5f, 0.5f}, {0, 0}, {712, 36}, fill, {}, 18);
  bar->raycastTarget = false;
  bar->fillMethod = hb::ImageFill::Horizontal;
  bar->fillAmount = 0;
  auto* line = hb::ui::MakeText(group->object(), "Percent", {0.5f, 0.5f}, {0, 40}, {720, 64}, "", 46, textColor,
                                hb::Fonts::Plain());
  Localise(line, TextId::kLoading, false);
  // The component goes on the canvas and not on the group, because the group starts inactive.
  auto* loader = canvas->AddComponent<LoadingScreen>();
  loader->Loading = group->object();
  loader->Loading_2_Image = bar;
  group->object()->SetActive(false);
  return loader;
}

}  // namespace

// ---- menu ------------------------------------------------------------------------

void MenuFlow::Play() {
  // An active overlay means a load has already begun, so another press does nothing.
  if (!loading || (loading->Loading && loading->Loading->activeSelf())) return;
  if (startButton) startButton->object()->SetActive(false);
  // The base is a sibling of the button, not its child, so it has to be hidden separately. It is
  // found by name: renaming it in BuildMainMenuScene would leave it showing behind the loading
  // bar.
  if (SceneObject* base = object()->FindChild("StartButtonBase")) base->SetActive(false);
  loading->play();
}

void MenuFlow::SwitchLanguage() {
  // Passes 1 while Vietnamese is in use and 0 otherwise, so each press asks for the other
  // language. Without a manager the press is ignored.
  if (LanguageManager* lm = LanguageManager::instance.get()) lm->ChangeLanguage(lm->vietnamese() ? 1.0f : 0.0f);
}

void MenuFlow::Update() {
  if (logo) {
    // Swings between 248 and 272, one full swing in about 3.1 seconds. The 260 repeats the logo's
    // height in BuildMainMenuScene, so change both together.
    float y = 260 + 12 * std::sin(float(hb::Time::time()) * 2.0f);
    if (auto* rt = logo->GetComponent<hb::RectTransform>()) rt->anchoredPosition.y = y;
  }
}

void BuildMainMenuScene() {
  EnsureSprites();
  BuildLanguageManager();
  hb::Canvas* canvas = hb::ui::MakeCanvas("MenuCanvas", 0);
  hb::SceneObject* c = canvas->object();
  Backdrop(c, "bg_menu");
  // Clouds high up and a meadow along the bottom; they stretch with the window.
  for (auto [x, y, s] : {std::tuple{0.18f, 0.86f, 1.0f}, {0.78f, 0.9f, 0.8f}, {0.6f, 0.76f, 0.6f}}) {
    // x and y are anchors, as fractions of the canvas, and s scales the size: the last cloud is
    // 192 by 96, 60% across and 76% up.
    auto* cloud = hb::ui::MakeImage(c, "Cloud", {x, y}, {0, 0}, {320 * s, 160 * s}, {1, 1, 1, 0.9f}, "cloud");
    cloud->raycastTarget = false;
  }
  auto* hill = hb::ui::MakeImage(c, "Meadow", {0.5f, 0}, {0, 0}, {0, 420}, {1, 1, 1, 1}, "hill");
  auto* hrt = hill->object()->GetComponent<hb::RectTransform>();
  // Replaces the single anchor point given above with the whole bottom edge. The width in
  // sizeDelta is then added to the canvas width, so the hill overhangs by 200 units on each side,
  // while 320 is its plain height.
  hrt->anchorMin = {0, 0};
  hrt->anchorMax = {1, 0};
  hrt->pivot = {0.5f, 0};
  hrt->sizeDelta = {400, 320};
  hill->raycastTarget = false;

  auto* logo = hb::ui::MakeImage(c, "Logo", {0.5f, 0.5f}, {0, 260}, {260, 260}, {1, 1, 1, 1}, "barn");
  logo->preserveAspect = true;
  logo->raycastTarget = false;
  hb::ui::MakeText(c, "Title", {0.5f, 0.5f}, {0, 40}, {1000, 190}, "Haybrook", 160, kSun, hb::Fonts::Outlined());
  Localise(hb::ui::MakeText(c, "Tagline", {0.5f, 0.5f}, {0, -80}, {1000, 70}, "", 50, Color::Hex(0x2F5D8A),
                            hb::Fonts::Plain()),
           TextId::kMenuTagline, false);
  // A row of goods under the tagline.
  for (int i = 0; i < 5; ++i) {
    int ids[] = {1, 2, 3, 5, 9};
    // Centred on the middle item: the offsets are -220, -110, 0, 110 and 220.
    auto* icon = hb::ui::MakeImage(c, "Goods", {0.5f, 0.5f}, {(i - 2) * 110.0f, -170}, {92, 92}, {1, 1, 1, 1},
                                   ProductSprite(ids[i]));
    icon->raycastTarget = false;
  }
  // The button sits on a darker base, so it reads as something to press.
  auto* base =
      hb::ui::MakeImage(c, "StartButtonBase", {0.5f, 0.5f}, {0, -332}, {520, 150}, Color::Hex(0x3E9A44), {}, 75);
  base->raycastTarget = false;
  // Same size as the base but 12 units higher, so a 12-unit strip of the darker colour shows below
  // it.
  hb::Button* play = hb::ui::MakeButton(c, "StartButton", {0.5f, 0.5f}, {0, -320}, {520, 150}, kLeaf, " ", 84);
  play->GetComponent<hb::Image>()->cornerRadius = 75;
  Localise(play->object()->GetComponentInChildren<hb::Text>(true), TextId::kPlayButton, true);
  // At the button's own height, so the bar takes its place once Play hides it.
  LoadingScreen* bar = MakeLoadingOverlay(c, -320, Color{1, 1, 1, 0.75f}, kLeaf, Color::Hex(0x2F5D8A));
  auto* version =
      hb::ui::MakeText(c, "Version", {1, 0}, {-24, 36}, {500, 50}, "", 32, Color{1, 1, 1, 0.9f}, hb::Fonts::Plain());
  version->align = hb::TextAlign::Right;
  // With the pivot in the corner, the offset places the text's bottom right corner and not its
  // centre.
  version->object()->GetComponent<hb::RectTransform>()->pivot = {1, 0};
  // Set up by hand instead of through Localise, because the version number has to follow the
  // translated word.
  auto* versionLabel = version->object()->AddComponent<LanguageLabel>();
  versionLabel->index = TextId::kVersion;
  versionLabel->suffix = hb::Application::version();
  versionLabel->text = version;

  // The language switch, top right: it names the language in use; a press
  // switches to the other one, here and in the game.
  auto* langCaption = hb::ui::MakeText(c, "LanguageCaption", {1, 1}, {-190, -48}, {340, 50}, "", 34,
                                       Color::Hex(0x2F5D8A), hb::Fonts::Plain());
  Localise(langCaption, TextId::kLanguage, false);
  hb::Button* lang =
      hb::ui::MakeButton(c, "LanguageButton", {1, 1}, {-190, -118}, {340, 90}, Color::Hex(0x2F5D8A), " ", 44);
  Localise(lang->object()->GetComponentInChildren<hb::Text>(true), TextId::kLanguageName, true);

  auto* flow = c->AddComponent<MenuFlow>();
  flow->startButton = play;
  flow->loading = bar;
  flow->logo = logo->object();
  // The listeners hold this reference by value and test it before use, so a press does nothing
  // once the component is gone.
  hb::Ref<MenuFlow> ref(flow);
  play->AddListener([ref] {
    if (ref) ref->Play();
  });
  flow->languageButton = lang;
  lang->AddListener([ref] {
    if (ref) ref->SwitchLanguage();
  });
  // Asked through a callback, so the answer is the overlay's state at that moment and not the one
  // at build time.
  BuildNewGameButton(c)->busy = [ref] {
    return ref && ref->loading && ref->loading->Loading && ref->loading->Loading->activeSelf();
  };
}

// ---- debug panel --------------------------------------------------------------------

void DebugPanel::Update() {
  if (hb::Input::Get().KeyPressedThisFrame(hb::Key::F1) && panel) panel->SetActive(!panel->activeSelf());
  // Real pass times cost a wait per pass: only while the panel is up.
  hb::RenderStats::timePasses = panel && panel->activeSelf();
  // Both counters run on while the panel is hidden, so the first refresh after opening averages
  // over all the time since the previous one.
  ++frames_;
  sinceRefresh_ += hb::Time::unscaledDeltaTime();
  if (!panel || !panel->activeSelf() || sinceRefresh_ < refreshInterval) return;
  double now = hb::Time::realtimeSinceStartup();
  double span = now - realAtRefresh_;
  // For example, 30 frames in 0.5 seconds give 60 FPS and 16.7 ms. With no earlier refresh to
  // measure from, both read 0.
  float fps = span > 0 && realAtRefresh_ > 0 ? float(frames_ / span) : 0;
  float ms = fps > 0 ? 1000.0f / fps : 0;
  hb::Engine& e = hb::Engine::Get();
  const hb::RenderStats& r = hb::RenderStats::Last();
  // With a fixed step the frame rate is replaced by the step itself: 1/60 prints as 16.7 ms.
  char head[128];
  if (fixedStep > 0)
    std::snprintf(head, sizeof head, "fixed step %.1f ms (1/%.0f s)", fixedStep * 1000, 1 / fixedStep);
  else
    std::snprintf(head, sizeof head, "FPS %.0f   frame %.1f ms", fps, ms);
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%s\nobjects %zu   components %zu   routines %zu\n"
                "draw calls %d (shadow %d)   triangles %lld\n"
                "ms: collect %.1f  shadow %.1f  opaque %.1f  blend %.1f  ui %.1f",
                head, e.objectCount(), e.componentCount(), e.routineCount(), r.drawCalls, r.shadowDrawCalls,
                static_cast<long long>(r.triangles), r.collectMs, r.shadowMs, r.opaqueMs, r.blendMs, r.uiMs);
  if (stats) stats->text = buf;
  // All three are reset together, so the next frame count and time span cover the same stretch.
  frames_ = 0;
  sinceRefresh_ = 0;
  realAtRefresh_ = now;
}

hb::SceneObject* BuildDebugPanel() {
  // Sort order 100 puts it above the HUD canvases (10 and 11) and the pause panel (60).
  hb::Canvas* canvas = hb::ui::MakeCanvas("DebugCanvas", 100);
  hb::SceneObject* c = canvas->object();
  auto* panel =
      hb::ui::MakeImage(c, "DebugPanel", {0, 1}, {24, -24}, {900, 420}, Color{0.1f, 0.1f, 0.16f, 0.78f}, {}, 18);
  auto* prt = panel->object()->GetComponent<hb::RectTransform>();
  prt->pivot = {0, 1};
  panel->raycastTarget = false;
  hb::SceneObject* p = panel->object();
  auto* stats = hb::ui::MakeText(p, "Stats", {0, 1}, {24, -20}, {852, 200}, "FPS", 30, kCream, hb::Fonts::Plain());
  stats->align = hb::TextAlign::Left;
  stats->object()->GetComponent<hb::RectTransform>()->pivot = {0, 1};
  // The same sample appears in the plain and the outlined font, so the two can be compared.
  auto* plain = hb::ui::MakeText(p, "SamplePlain", {0, 1}, {24, -250}, {852, 60}, kVietnameseSample, 40, kCream,
                                 hb::Fonts::Plain());
  plain->align = hb::TextAlign::Left;
  plain->object()->GetComponent<hb::RectTransform>()->pivot = {0, 1};
  auto* outlined = hb::ui::MakeText(p, "SampleOutline", {0, 1}, {24, -325}, {852, 70}, kVietnameseSample, 44, kSun,
                                    hb::Fonts::Outlined());
  outlined->align = hb::TextAlign::Left;
  outlined->object()->GetComponent<hb::RectTransform>()->pivot = {0, 1};
  // Kept on the canvas, which stays active, so that F1 is still noticed while the panel itself is
  // hidden.
  auto* dbg = c->AddComponent<DebugPanel>();
  dbg->panel = p;
  dbg->stats = stats;
  p->SetActive(false);
  return c;
}

}  // namespace world
