// The boot scene ("splash"): the loading panel underneath (title, version, bar
// and percent), the company screen on top of it for a few seconds, and on the
// first run the consent panel, whose only way out besides accepting is quitting.
#include "AppLinks.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/LoadingManager.h"
#include "game/shell/SplashManager.h"
#include "game/shell/UI.h"
#include "platform/app/Application.h"
#include "platform/ui/UiBuild.h"
#include "world/MenuScenes.h"
#include "world/Sprites.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;

const Color kCream = Color::Hex(0xFFF8EE);
const Color kInk = Color::Hex(0x5A463F);

// Covers the whole parent with a colour or sprite. It lets presses through, so a panel that must
// block them has to turn raycastTarget back on, as BuildPrivacyPanel does.
hb::Image* Fill(hb::SceneObject* parent, const std::string& name, Color c, const std::string& sprite = {}) {
  auto* rt = hb::ui::MakeStretch(parent, name);
  auto* img = rt->object()->AddComponent<hb::Image>(c, sprite);
  img->raycastTarget = false;
  return img;
}

hb::Button* Pill(hb::SceneObject* parent, const std::string& name, hb::Vec2 pos, hb::Vec2 size, Color face,
                 int32_t textId, float fontSize) {
  hb::Button* b = hb::ui::MakeButton(parent, name, {0.5f, 0.5f}, pos, size, face, " ", fontSize);
  // Half the height rounds the ends fully: a button 88 high gets a radius of 44.
  b->GetComponent<hb::Image>()->cornerRadius = size.y * 0.5f;
  // The button is made with a blank label; its words come from the text id, so they follow the
  // chosen language.
  Localise(b->object()->GetComponentInChildren<hb::Text>(true), textId, true);
  return b;
}

// Under everything: shown while the menu loads.
void BuildLoadingPanel(hb::SceneObject* c, UI* ui) {
  // Builds the panel's parts and then stores them in ui->loadingUi, through which other code
  // reaches them. Title and version start out empty, and the bar and the percent are separate
  // objects that have to be updated together.
  hb::SceneObject* panel = Fill(c, "LoadingPanel", {1, 1, 1, 1}, "bg_splash")->object();
  auto* logo = hb::ui::MakeImage(panel, "Logo", {0.5f, 0.5f}, {0, 250}, {280, 280}, {1, 1, 1, 1}, "barn");
  logo->preserveAspect = true;
  logo->raycastTarget = false;
  hb::Text* title = hb::ui::MakeText(panel, "Title", {0.5f, 0.5f}, {0, 20}, {1000, 170}, "", 140, Color::Hex(0xE04B3A),
                                     hb::Fonts::Outlined());
  auto* slider = hb::ui::MakeSlider(panel, "Bar", {0.5f, 0.5f}, {0, -320}, {720, 44}, Color::Hex(0xF1D9C6),
                                    Color::Hex(0xF08A5D), false);
  // The bar only displays progress, so it takes neither drags nor presses.
  slider->interactable = false;
  slider->GetComponent<hb::Image>()->raycastTarget = false;
  hb::Text* pct =
      hb::ui::MakeText(panel, "Percent", {0.5f, 0.5f}, {0, -250}, {720, 64}, "0%", 46, kInk, hb::Fonts::Plain());
  hb::Text* version =
      hb::ui::MakeText(panel, "Version", {1, 0}, {-24, 36}, {400, 50}, "", 32, kInk, hb::Fonts::Plain());
  version->align = hb::TextAlign::Right;
  // Anchor and pivot are both the bottom right corner, so the offset places the text's own corner
  // 24 in from the edge and 36 up, whatever its width.
  version->object()->GetComponent<hb::RectTransform>()->pivot = {1, 0};
  ui->loadingUi.loadingPanel = panel;
  ui->loadingUi.loadingPanelApplicationTitle = title;
  ui->loadingUi.loadingPanelApplicationVersion = version;
  ui->loadingUi.loadingPanelLoadingPercent = pct;
  ui->loadingUi.loadingPanelLoadingSlider = slider;
}

// The company screen: the studio's mark on a warm page.
void BuildCompanyPanel(hb::SceneObject* c, UI* ui) {
  // An opaque page without a sprite, so it hides the loading panel until it is removed.
  hb::SceneObject* panel = Fill(c, "CompanyPanel", Color::Hex(0xFFF1DC))->object();
  auto* mark = hb::ui::MakeImage(panel, "Mark", {0.5f, 0.5f}, {0, 200}, {360, 360}, {1, 1, 1, 1}, "barn");
  mark->preserveAspect = true;
  mark->raycastTarget = false;
  hb::Text* name = hb::ui::MakeText(panel, "Name", {0.5f, 0.5f}, {0, -60}, {1000, 160}, "", 130, Color::Hex(0xE04B3A),
                                    hb::Fonts::Outlined());
  Localise(hb::ui::MakeText(panel, "Tagline", {0.5f, 0.5f}, {0, -170}, {1000, 70}, "", 48, kInk, hb::Fonts::Plain()),
           TextId::kSplashTagline, false);
  // The name is created empty here and handed over through splashUi, where the application title
  // is a list of texts.
  ui->splashUi.companyPanel = panel;
  ui->splashUi.applicationTitle.emplace_back(name);
}

// The consent panel: a card over the dimmed loading panel.
void BuildPrivacyPanel(hb::SceneObject* c, UI* ui, SplashManager* splash) {
  // Builds the card and its five buttons, wires them to the given SplashManager and leaves the
  // panel hidden. The splash pointer must already exist, since the listeners capture it.
  hb::SceneObject* panel = Fill(c, "PrivacyPanel", Color{0.1f, 0.12f, 0.18f, 0.55f})->object();
  panel->GetComponent<hb::Image>()->raycastTarget = true;  // nothing behind it can be pressed
  auto* card = hb::ui::MakeImage(panel, "Card", {0.5f, 0.5f}, {0, 0}, {900, 920}, kCream, {}, 48);
  hb::SceneObject* k = card->object();
  Localise(hb::ui::MakeText(k, "Title", {0.5f, 1}, {0, -80}, {820, 100}, "", 68, Color::Hex(0x2F5D8A),
                            hb::Fonts::Outlined()),
           TextId::kPrivacyTitle, true);
  hb::Text* body = hb::ui::MakeText(k, "Body", {0.5f, 1}, {0, -190}, {840, 110}, "", 40, kInk, hb::Fonts::Plain());
  Localise(body, TextId::kPrivacyBody, false);
  // The listeners hold this reference and test it before use, so a press after the manager is gone
  // does nothing.
  hb::Ref<SplashManager> s(splash);
  // One row of the link list: the object's name, its label's text id, its height on the card and
  // the method to call.
  struct Link {
    const char* name;
    int32_t text;
    float y;
    void (SplashManager::*open)();
  };
  // Rows lie 105 apart and are 88 high, which leaves 17 between them; a fourth row at -185 would
  // run into the accept button.
  for (Link l : {Link{"PrivacyPolicyButton", TextId::kPrivacyPolicy, 130, &SplashManager::OpenPrivacyPolicy},
                 Link{"TermsButton", TextId::kTermsOfUse, 25, &SplashManager::OpenTermsOfUse},
                 Link{"RateButton", TextId::kRateUs, -80, &SplashManager::OpenRateUs}}) {
    hb::Button* b = Pill(k, l.name, {0, l.y}, {560, 88}, Color::Hex(0x38B6C9), l.text, 44);
    // Copies just the method pointer, so the listener does not depend on the loop variable, which
    // is gone after each round.
    auto open = l.open;
    b->AddListener([s, open] {
      if (s) (s.get()->*open)();
    });
  }
  hb::Button* accept = Pill(k, "AcceptButton", {0, -220}, {600, 120}, Color::Hex(0x5CC45A), TextId::kAccept, 64);
  accept->AddListener([s] {
    if (s) s->AcceptPrivacy();
  });
  hb::Button* quit = Pill(k, "QuitButton", {0, -350}, {320, 80}, Color::Hex(0xC9B8A8), TextId::kQuit, 40);
  quit->AddListener([s] {
    if (s) s->CloseApp();
  });
  // Hidden only after everything is built; whoever shows it does so through splashUi.privacyPanel.
  panel->SetActive(false);
  ui->splashUi.privacyPanel = panel;
}

}  // namespace

// Builds the canvas, its panels and its managers in one go. Sprites and the language manager come
// first because the panels below name sprites and localise their texts.
void BuildSplashScene() {
  EnsureSprites();
  BuildLanguageManager();
  hb::Engine& e = hb::Engine::Get();
  // Lives until the function returns, so the whole scene is built within one scope.
  hb::ConstructionScope scope(e);
  hb::Canvas* canvas = hb::ui::MakeCanvas("SplashCanvas", 0);
  hb::SceneObject* c = canvas->object();
  // Added before the panels, because their builders store what they create in it.
  auto* ui = c->AddComponent<UI>();
  // Drawn in child order: the loading panel lies under the other two.
  BuildLoadingPanel(c, ui);
  BuildCompanyPanel(c, ui);
  c->AddComponent<LoadingManager>();
  // Needed before the consent panel, whose buttons call it. That panel is built last and so lies
  // on top of the other two.
  auto* splash = c->AddComponent<SplashManager>();
  splash->comapanyScreenTime = 2;
  splash->privacyPolicyLink = HB_LINK_PRIVACY_POLICY;
  splash->termsOfServicesLink = HB_LINK_TERMS_OF_USE;
  splash->playStoreLink = HB_LINK_STORE_PREFIX;
  BuildPrivacyPanel(c, ui, splash);
}

}  // namespace world
