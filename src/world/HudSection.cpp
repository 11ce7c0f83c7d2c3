// The gameplay HUD: level badge and experience bar with its star at the top
// left, the money counter under them, pause and the sound, music and language
// toggles down the right edge (in a wide window all of them in one row along
// the top, see HudLayout), the bottom bar, and the pause panel. The top middle
// is kept free: the shelf counts sit there.
//
// Two overlay canvases: "MainUI" carries the HUD and receives experience
// icons, "MainUI2" (drawn above it) receives money icons and the offline
// notice. Sizes are canvas units of a 1080 × 1920 reference, whose shorter side
// fills the window's shorter side; 100 units are 67 px in a 1280 × 720 window.
#include "game/rewards/EffectCleanup.h"
#include "game/rewards/EffectManager.h"
#include "game/shell/LaguageSetter.h"
#include "game/ui/FloatingNotice.h"
#include "game/ui/HudLayout.h"
#include "game/ui/HudSwitch.h"
#include "game/ui/StartMainUI.h"
#include "game/ui/TweenEffects.h"
#include "game/ui/UIManager.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/app/HouseAds.h"
#include "platform/input/Input.h"
#include "platform/ui/UiBuild.h"
#include "world/BuildHelpers.h"
#include "world/HudSprites.h"
#include "world/Sections.h"
#include "world/Sprites.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec2;
namespace ui = hb::ui;

const Color kPill{0.12f, 0.16f, 0.22f, 0.78f};
const Color kCream = Color::Hex(0xFFF8EE);
const Color kGold = Color::Hex(0xFFD447);

// Layout, canvas units from the top-left or top-right corner.
constexpr float kMargin = 28;
constexpr float kBadge = 150;         // level badge diameter
constexpr float kStarSize = 104;      // the experience star
constexpr Vec2 kBarSize{360, 62};     // experience bar
constexpr Vec2 kMoneySize{380, 104};  // money counter
constexpr float kButton = 112;        // round buttons on the right
constexpr float kButtonGap = 22;
constexpr float kBottomBarY = hb::ads::kBannerHeight + 95;  // centre of the bottom bar, clear of the ad banner
// How much a wide window's HUD shrinks (HudLayout::landscapeScale).
constexpr float kWideScale = 0.68f;
// The wide row: the money counter right of the experience bar, the round
// buttons leftward from the top right corner, all on the badge's row.
constexpr float kBarLeft = kMargin + kBadge + kStarSize * 0.35f;
constexpr float kRowY = -kMargin - kBadge / 2;
constexpr float kWideMoneyX = kBarLeft + kBarSize.x + 30;
constexpr float kRoundButtonsSpan = kMargin + 4 * kButton + 3 * kButtonGap;  // from the right edge

hb::RectTransform* Rect(hb::Component* c) { return c->object()->GetComponent<hb::RectTransform>(); }

hb::Image* Picture(hb::SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                   const std::string& sprite, Color tint = {1, 1, 1, 1}) {
  hb::Image* img = ui::MakeImage(parent, name, anchor, pos, size, tint, sprite);
  img->raycastTarget = false;
  img->preserveAspect = true;
  return img;
}

// A round button with an icon (child 0) and, for a toggle, its off mark (child
// 1).
hb::Button* RoundButton(hb::SceneObject* parent, const std::string& name, float y, Color face, const std::string& icon,
                        bool withOffMark) {
  hb::Image* bg =
      ui::MakeImage(parent, name, {1, 1}, {-kMargin - kButton / 2, y}, {kButton, kButton}, face, HudSprite::kRound);
  auto* b = bg->object()->AddComponent<hb::Button>();
  PressFeedback(b);
  Picture(bg->object(), "Icon", {0.5f, 0.5f}, {0, 0}, {kButton * 0.62f, kButton * 0.62f}, icon);
  if (withOffMark) {
    hb::Image* off =
        Picture(bg->object(), "Off", {0.5f, 0.5f}, {0, 0}, {kButton * 0.8f, kButton * 0.8f}, HudSprite::kOff);
    off->object()->SetActive(false);
  }
  return b;
}

float ButtonY(int row) { return -kMargin - kButton / 2 - float(row) * (kButton + kButtonGap); }

// ---- templates
// -----------------------------------------------------------------

hb::Template NoInternetTemplate() {
  return hb::Template("NoInternet", [](hb::SceneObject& root) {
    auto* rt = root.AddComponent<hb::RectTransform>();
    rt->sizeDelta = {820, 110};
    auto* bg = root.AddComponent<hb::Image>(Color{0.55f, 0.1f, 0.1f, 0.85f});
    bg->cornerRadius = 40;
    bg->raycastTarget = false;
    hb::Text* t = ui::MakeText(&root, "Text", {0.5f, 0.5f}, {0, 0}, {780, 90}, "No internet connection", 52, kCream,
                               hb::Fonts::Outlined());
    Localise(t, TextId::kNoInternet, true);
    root.AddComponent<FloatingNotice>();
  });
}

hb::ParticleEffect* Burst(hb::SceneObject* parent, Color colour, int count, float speed, float spread, float life,
                          float size) {
  hb::SceneObject* o = hb::Engine::Get().CreateObject("Particles", parent);
  auto* p = o->AddComponent<hb::ParticleEffect>();
  p->burst = count;
  p->rate = 0;
  p->loop = false;
  p->duration = 0.05f;
  p->lifetime = life;
  p->speed = speed;
  p->spread = spread;
  p->startSize = size;
  p->endSize = 0;
  p->startColor = colour;
  p->endColor = {colour.r, colour.g, colour.b, 0};
  p->playOnEnable = true;
  return p;
}

// A small puff of dust at a running character's feet.
hb::Template DustTrail() {
  return hb::Template("DustTrail", [](hb::SceneObject& root) {
    hb::ParticleEffect* p = Burst(&root, Color{0.86f, 0.78f, 0.64f, 0.8f}, 5, 0.8f, 0.7f, 0.45f, 0.32f);
    p->gravity = 1.2f;
    root.AddComponent<EffectCleanup>();
  });
}

// Confetti in the six rainbow colours shooting up from an opened pad.
hb::Template RainbowUnlock() {
  return hb::Template("RainbowUnlock", [](hb::SceneObject& root) {
    const uint32_t colours[] = {0xFF4D4D, 0xFF9F43, 0xFFD447, 0x5CC45A, 0x3BA7FF, 0xA66CFF};
    for (uint32_t c : colours) {
      hb::ParticleEffect* p = Burst(&root, Color::Hex(c), 14, 7.0f, 3.0f, 1.3f, 0.3f);
      p->gravity = 9.0f;
      p->endColor = Color::Hex(c);
      p->endColor.a = 0.2f;
    }
    root.AddComponent<EffectCleanup>();
  });
}

// ---- the pause panel
// -------------------------------------------------------------

hb::SceneObject* BuildPausePanel(UIManager* manager) {
  hb::Canvas* canvas = ui::MakeCanvas("PausePanel", 60);
  hb::SceneObject* root = canvas->object();
  hb::RectTransform* dim = ui::MakeStretch(root, "Dim");
  dim->object()->AddComponent<hb::Image>(Color{0, 0, 0, 0.55f});  // blocks presses on the game behind
  hb::Image* panel = ui::MakeImage(root, "Panel", {0.5f, 0.5f}, {0, 0}, {640, 660}, kCream, {}, 48);
  hb::SceneObject* p = panel->object();
  hb::Text* title =
      ui::MakeText(p, "Title", {0.5f, 1}, {0, -90}, {560, 100}, "Paused", 76, kGold, hb::Fonts::Outlined());
  Localise(title, TextId::kPause, true);
  hb::Ref<hb::SceneObject> panelRef(root);
  hb::Ref<UIManager> ui(manager);
  struct Row {
    const char* name;
    int32_t text;
    uint32_t colour;
    std::function<void()> action;
  };
  const Row rows[] = {
      {"Resume", TextId::kResume, 0x4CB860,
       [ui, panelRef] {
         if (ui) ui->ResumeGame();
         if (panelRef) panelRef->SetActive(false);
       }},
      {"Restart", TextId::kReload, 0xFF9F43,
       [ui] {
         if (ui) ui->ReloadGame();
       }},
      {"Quit", TextId::kQuit, 0xE5533D,
       [ui] {
         if (ui) ui->QuitGame();
       }},
  };
  for (int i = 0; i < 3; ++i) {
    hb::Button* b = ui::MakeButton(p, rows[i].name, {0.5f, 1}, {0, -230 - i * 140.0f}, {480, 112},
                                   Color::Hex(rows[i].colour), rows[i].name, 56);
    b->AddListener(rows[i].action);
    PressFeedback(b);
    Localise(b->object()->FindChild("Label")->GetComponent<hb::Text>(), rows[i].text, true);
  }
  root->SetActive(false);
  return root;
}

}  // namespace

hb::Template RewardIcon(const std::string& name, const std::string& sprite, Color glow) {
  return hb::Template(name, [sprite, glow](hb::SceneObject& root) {
    auto* rt = root.AddComponent<hb::RectTransform>();
    rt->sizeDelta = {96, 96};
    Picture(&root, "Glow", {0.5f, 0.5f}, {0, 0}, {150, 150}, HudSprite::kGlow, glow);
    Picture(&root, "Image", {0.5f, 0.5f}, {0, 0}, {96, 96}, sprite);
  });
}

Vec2 WideHudRowGap() {
  const float moneyRight = kWideMoneyX + kMoneySize.x;
  return Vec2{(moneyRight - kRoundButtonsSpan) * 0.5f, kRowY} * kWideScale;
}

// An upright canvas is the reference's width across (its shorter side).
constexpr float kUprightBarRight = kBarLeft + kBarSize.x, kUprightButtonsLeft = 1080 - kMargin - kButton;

Vec2 UprightHudRowGap() { return {(kUprightBarRight + kUprightButtonsLeft) * 0.5f - 540, kRowY}; }

float UprightHudRowRoom() { return kUprightButtonsLeft - kUprightBarRight; }

void BuildHud() {
  EnsureHudSprites();
  hb::Engine& e = hb::Engine::Get();

  hb::Canvas* mainCanvas = ui::MakeCanvas("MainUI", 10);
  hb::SceneObject* main = mainCanvas->object();
  main->SetTag("MainUI");
  auto* manager = main->AddComponent<UIManager>();

  // ---- level, experience ----
  hb::Image* badge = Picture(main, "LevelBadge", {0, 1}, {kMargin + kBadge / 2, -kMargin - kBadge / 2},
                             {kBadge, kBadge}, HudSprite::kBadge);
  hb::Text* level = ui::MakeText(badge->object(), "Level", {0.5f, 0.5f}, {0, 2}, {kBadge * 0.56f, kBadge * 0.5f}, "1",
                                 64, kCream, hb::Fonts::Outlined());
  const float barLeft = kBarLeft;
  const float rowY = kRowY;
  hb::RectTransform* bar = ui::MakeRect(main, "EXPBar", {0, 1}, {barLeft, rowY}, kBarSize, {0, 0.5f});
  auto* barBg = bar->object()->AddComponent<hb::Image>(kPill);
  barBg->cornerRadius = kBarSize.y / 2;
  barBg->raycastTarget = false;
  hb::RectTransform* fillRect = ui::MakeStretch(bar->object(), "Fill", 7);
  auto* fill = fillRect->object()->AddComponent<hb::Image>(Color::Hex(0x9B7BFF));
  fill->fillMethod = hb::ImageFill::Horizontal;
  fill->fillAmount = 0;
  fill->cornerRadius = kBarSize.y / 2 - 7;
  fill->raycastTarget = false;
  // Right of the star, which covers the bar's left end.
  hb::Text* exp =
      ui::MakeText(bar->object(), "Exp", {0.5f, 0.5f}, {kStarSize * 0.25f, 0},
                   {kBarSize.x - kStarSize * 0.6f, kBarSize.y - 8}, "0/100", 44, kCream, hb::Fonts::Outlined());
  hb::Image* star = Picture(main, "starEXPBar", {0, 1}, {barLeft, rowY}, {kStarSize, kStarSize}, "star");

  // ---- money ----
  const float moneyY = rowY - kBadge / 2 - 20 - kMoneySize.y / 2;
  hb::RectTransform* moneyPill = ui::MakeRect(main, "MoneyCounter", {0, 1}, {kMargin, moneyY}, kMoneySize, {0, 0.5f});
  auto* pillBg = moneyPill->object()->AddComponent<hb::Image>(kPill);
  pillBg->cornerRadius = kMoneySize.y / 2;
  pillBg->raycastTarget = false;
  hb::Image* bill = Picture(moneyPill->object(), "MoneyBar", {0, 0.5f}, {kMoneySize.y * 0.62f, 0},
                            {kMoneySize.y * 1.05f, kMoneySize.y * 1.05f}, "money");
  hb::Text* money = ui::MakeText(moneyPill->object(), "Money", {0, 0.5f}, {kMoneySize.y * 1.2f + 120, 0},
                                 {240, kMoneySize.y - 10}, "0", 64, kCream, hb::Fonts::Outlined());
  money->align = hb::TextAlign::Left;

  // ---- buttons down the right edge ----
  hb::Button* pause = RoundButton(main, "PauseButton", ButtonY(0), Color::Hex(0xFF9F43), HudSprite::kPause, false);
  hb::Button* sound = RoundButton(main, "SoundButton", ButtonY(1), Color::Hex(0x38B6C9), HudSprite::kSpeaker, true);
  hb::Button* music = RoundButton(main, "MusicButton", ButtonY(2), Color::Hex(0x38B6C9), HudSprite::kNote, true);
  hb::Button* language = RoundButton(main, "LanguageButton", ButtonY(3), {1, 1, 1, 1}, HudSprite::kFlagEn, false);
  // The Vietnamese flag covers the English one while Vietnamese is chosen.
  hb::Image* vn =
      Picture(language->object(), "Vietnamese", {0.5f, 0.5f}, {0, 0}, {kButton, kButton}, HudSprite::kFlagVn);
  vn->object()->SetActive(false);
  language->object()->FindChild("Icon")->GetComponent<hb::RectTransform>()->sizeDelta = {kButton, kButton};

  // ---- bottom bar: the boost and wheel buttons join it, above the ad banner ----
  hb::RectTransform* bottom = ui::MakeRect(main, "BottomUI", {0.5f, 0}, {0, kBottomBarY}, {900, 160});

  hb::SceneObject* pausePanel = BuildPausePanel(manager);

  // ---- the overlay controller ----
  manager->moneyText = money;
  manager->EXPBarImage = fill;
  manager->levelText = level;
  manager->expText = exp;
  manager->soundUI = sound->object();
  manager->musicUI = music->object();
  manager->vnmeseImage = vn->object();
  manager->BottomUI = bottom->object();
  hb::Ref<UIManager> ui(manager);
  hb::Ref<hb::SceneObject> panelRef(pausePanel);
  pause->AddListener([ui, panelRef] {
    if (ui) ui->PauseGame();
    if (panelRef) panelRef->SetActive(true);
  });
  hb::Ref<hb::SceneObject> soundRef(sound->object()), musicRef(music->object());
  sound->AddListener([ui, soundRef] {
    if (ui && soundRef) ui->ButtonSoundClick(&soundRef->transform);
  });
  music->AddListener([ui, musicRef] {
    if (ui && musicRef) ui->ButtonMusicClick(&musicRef->transform);
  });
  language->AddListener([ui] {
    if (ui) ui->ChangeLanguage();
  });

  // ---- one column and one row: an upright window or a wide one ----
  // Before the entrance, which slides each piece in to where this puts it.
  auto* layout = main->AddComponent<HudLayout>();
  layout->canvas = mainCanvas;
  layout->landscapeScale = kWideScale;
  auto place = [&](hb::RectTransform* r, Vec2 wide) { layout->places.push_back({r, r->anchoredPosition, wide}); };
  place(Rect(badge), Rect(badge)->anchoredPosition);
  place(bar, bar->anchoredPosition);
  place(Rect(star), Rect(star)->anchoredPosition);
  // In a row: the money right of the experience bar, the buttons leftward
  // from the top right corner, all centred on the badge's row.
  place(moneyPill, {kWideMoneyX, rowY});
  hb::Button* row[] = {pause, sound, music, language};
  for (int i = 0; i < 4; ++i) place(Rect(row[i]), {-kMargin - kButton / 2 - float(i) * (kButton + kButtonGap), rowY});
  // The bottom bar keeps its height above the ad banner in pixels.
  place(bottom, {0, kBottomBarY / layout->landscapeScale});
  const hb::Vec2 screen = hb::Input::Get().screenSize();
  layout->Apply(screen.x > screen.y);

  // ---- entrance ----
  auto* entrance = main->AddComponent<StartMainUI>();
  entrance->speed = 0.5f;
  hb::RectTransform* order[9] = {Rect(badge),    Rect(pause), Rect(sound), Rect(music), moneyPill,
                                 Rect(language), bottom,      bar,         Rect(star)};
  for (int i = 0; i < 9; ++i) entrance->rects[size_t(i)] = order[i];

  // ---- flights ----
  hb::Canvas* moneyCanvas = ui::MakeCanvas("MainUI2", 11);
  hb::SceneObject* main2 = moneyCanvas->object();
  main2->SetTag("MainUI2");
  hb::RectTransform* effectUI = ui::MakeRect(main2, "EffectUI", {0.5f, 0.5f}, {0, 200}, {10, 10});

  hb::SceneObject* effects = e.CreateObject("EffectManager");
  auto* em = effects->AddComponent<EffectManager>();
  em->dustTrail = DustTrail();
  em->rainbowUnlock = RainbowUnlock();
  em->star = RewardIcon("Star", "star", Color::Hex(0xFFE066));
  em->starEXPBar = star->object();
  em->money = RewardIcon("Money", "money", Color::Hex(0xB8F0A8));
  em->MoneyBar = bill->object();
  em->noInternetText = NoInternetTemplate();
  em->effectUI = effectUI->object();
  e.CreateObject("TweenEffects")->AddComponent<TweenEffects>();

  auto* hudSwitch = e.CreateObject("HudSwitch")->AddComponent<HudSwitch>();
  hudSwitch->canvases = {mainCanvas, moneyCanvas};
}

}  // namespace world
