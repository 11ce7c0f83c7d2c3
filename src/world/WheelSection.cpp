// The rewards on the HUD: the two fortune wheel popups (the regular one,
// opened from the wheel button, and the first-run one), the boost buttons and
// the wheel button on the bottom bar, the ad-break panel and the idle
// countdown. Built after the HUD, whose objects it joins.
#include <cmath>

#include "game/rewards/BoostButtons.h"
#include "game/rewards/EffectManager.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/InactiveTimer.h"
#include "game/rewards/SpinAnimation.h"
#include "game/rewards/SpinRewardControler.h"
#include "game/shell/SoundManager.h"
#include "game/ui/BottomBarLayout.h"
#include "game/ui/FloatingNotice.h"
#include "game/ui/HudLayout.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIOpen.h"
#include "platform/app/HouseAds.h"
#include "platform/ui/UiBuild.h"
#include "world/BuildHelpers.h"
#include "world/RewardSprites.h"
#include "world/Sections.h"
#include "world/Sounds.h"
#include "world/Texts.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec2;
namespace ui = hb::ui;

const Color kCream = Color::Hex(0xFFF8EE);
const Color kInk = Color::Hex(0x3A2E39);

// Sized so that title, wheel and buttons fit above the banner on a
// landscape screen (1080 canvas units high).
constexpr float kDiscSize = 560;
constexpr float kRimSize = 620;
constexpr float kHubSize = 124;
constexpr Vec2 kWheelCentre{0, 75};
// Prize number of each sector in disc order; the labels go on the matching sectors.
constexpr int kSectorPrize[8] = {1, 2, 3, 4, 5, 6, 7, 8};
// Big prizes come up a little less often.
constexpr float kSectorWeight[8] = {100, 100, 100, 60, 60, 80, 80, 70};
// The first-run wheel lands on its "+150" (150 × the price multiplier): a new
// game has no other income until the field and the shop are paid, so
// experience, a boost or the smaller 120 there would leave a newcomer stuck.
constexpr float kFirstSectorWeight[8] = {0, 0, 0, 100, 0, 0, 0, 0};
const Color kSectorColour[8] = {Color::Hex(0xFF6B6B), Color::Hex(0xFFD93D), Color::Hex(0x6BCB77), Color::Hex(0x4D96FF),
                                Color::Hex(0xFF8FAB), Color::Hex(0xFFA94D), Color::Hex(0x9775FA), Color::Hex(0x38D9A9)};

hb::Image* Picture(hb::SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& sprite,
                   Color tint = {1, 1, 1, 1}) {
  hb::Image* img = ui::MakeImage(parent, name, {0.5f, 0.5f}, pos, size, tint, sprite);
  img->raycastTarget = false;
  img->preserveAspect = true;
  return img;
}

struct WheelParts {
  hb::SceneObject* popup = nullptr;
  FortuneWheelManager* wheel = nullptr;
  SpinRewardControler* spin = nullptr;
};

// One wheel popup under `canvas`, switched off. Sector i rests under the
// pointer at a disc angle of a(i) − 20°, so its middle sits a(i) − 20°
// clockwise from the top of the disc.
WheelParts BuildWheelPopup(hb::SceneObject* canvas, const std::string& name, bool first, EffectManager* effects) {
  hb::Engine& e = hb::Engine::Get();
  WheelParts parts;
  hb::RectTransform* root = ui::MakeStretch(canvas, name);
  hb::SceneObject* popup = root->object();
  parts.popup = popup;
  ui::MakeStretch(popup, "Backdrop")->object()->AddComponent<hb::Image>(Color{0.05f, 0.07f, 0.12f, 0.7f});
  // While a wheel is up the world does not take the player's drag.
  popup->AddComponent<UIOpen>();

  // The panel slides in and out (UIManager's popups); the backdrop stays.
  hb::SceneObject* panel = ui::MakeStretch(popup, "Panel")->object();
  // Turning rays behind the wheel.
  hb::Image* rays = Picture(panel, "Rays", kWheelCentre, {1100, 1100}, {}, Color{1, 0.93f, 0.6f, 0.2f});
  rays->fillMethod = hb::ImageFill::Rays;
  rays->rays = 12;
  rays->fillAmount = 14.0f / 30.0f;
  auto* turn = rays->object()->AddComponent<SpinAnimation>();
  turn->spinAxis = {0, 0, 1};
  turn->spinDuration = 24;
  turn->isLooping = true;

  Picture(panel, "Rim", kWheelCentre, {kRimSize, kRimSize}, RewardSprite::kRim);
  hb::RectTransform* disc = ui::MakeRect(panel, "Circle", {0.5f, 0.5f}, kWheelCentre, {kDiscSize, kDiscSize});
  const int n = 8;
  const int step = 360 / n;
  std::vector<hb::Text*> labels(9, nullptr);
  for (int i = 0; i < n; ++i) {
    const float middle = float(step * (i + 1) - 20);  // clockwise from the top
    hb::Image* slice = ui::MakeImage(disc->object(), "Sector" + std::to_string(i), {0.5f, 0.5f}, {0, 0},
                                     {kDiscSize, kDiscSize}, kSectorColour[i], RewardSprite::kDisc);
    slice->fillMethod = hb::ImageFill::Radial;
    slice->fillAmount = 1.0f / float(n);
    slice->raycastTarget = false;
    // The fill starts at the top and runs clockwise; z turns counter-clockwise.
    slice->object()->transform.localRotation = hb::Quat::Euler(0, 0, -(middle - float(step) / 2));
    // The label reads outward from the hub along the sector's middle.
    // It spans from just outside the hub to just inside the rim, so a long
    // prize name shrinks to fit there instead of running under the hub.
    const float rad = middle * 3.14159265f / 180;
    const float inner = kHubSize / 2 + 12, outer = kDiscSize * 0.478f;
    const float r = (inner + outer) / 2;
    hb::Text* label =
        ui::MakeText(disc->object(), "Prize" + std::to_string(i), {0.5f, 0.5f}, {r * std::sin(rad), r * std::cos(rad)},
                     {outer - inner, 60}, "", 44, kCream, hb::Fonts::Outlined());
    // On the left half it reads inward instead, so no label rests upside down.
    label->object()->transform.localRotation = hb::Quat::Euler(0, 0, middle > 180 ? 270 - middle : 90 - middle);
    labels[size_t(kSectorPrize[i])] = label;
  }
  Picture(disc->object(), "Hub", {0, 0}, {kHubSize, kHubSize}, "circle", kCream);
  Picture(disc->object(), "HubStar", {0, 0}, {84, 84}, "star");
  Picture(panel, "Pointer", {kWheelCentre.x, kWheelCentre.y + kRimSize / 2 - 16}, {84, 106}, RewardSprite::kPointer);

  hb::Image* ribbon = ui::MakeImage(panel, "Title", {0.5f, 0.5f}, {0, kWheelCentre.y + kRimSize / 2 + 50}, {560, 90},
                                    Color::Hex(0xE8505B), {}, 45);
  ribbon->raycastTarget = false;
  hb::Text* title =
      ui::MakeText(ribbon->object(), "Text", {0.5f, 0.5f}, {0, 0}, {520, 80}, "", 56, kCream, hb::Fonts::Outlined());
  Localise(title, first ? TextId::kSpinTheWheel : TextId::kLuckyWheel, true);

  const float buttonsY = kWheelCentre.y - kRimSize / 2 - 72;
  hb::Button* free = ui::MakeButton(panel, "FreeTurn", {0.5f, 0.5f}, {first ? 0.0f : -170.0f, buttonsY}, {300, 110},
                                    Color::Hex(0x3BB273), "FREE", 54);
  hb::Button* paid =
      ui::MakeButton(panel, "PaidTurn", {0.5f, 0.5f}, {170, buttonsY}, {300, 110}, Color::Hex(0xFF9F43), "Spin", 54);
  Localise(free->object()->child(0)->GetComponent<hb::Text>(), TextId::kFreeSpinButton, true);
  Localise(paid->object()->child(0)->GetComponent<hb::Text>(), TextId::kSpin, true);
  hb::Button* close =
      ui::MakeButton(panel, "Close", {0.5f, 0.5f}, {kRimSize / 2 + 10, kWheelCentre.y + kRimSize / 2 - 10}, {104, 104},
                     Color::Hex(0xE8505B), "X", 56);
  for (hb::Button* b : {free, paid, close}) PressFeedback(b);
  // The first-run wheel gives one spin, then closes itself.
  if (first) {
    paid->object()->SetActive(false);
    close->object()->SetActive(false);
  }

  hb::ConstructionScope scope(e);
  auto* wheel = popup->AddComponent<FortuneWheelManager>();
  auto* spin = popup->AddComponent<SpinRewardControler>();
  parts.wheel = wheel;
  parts.spin = spin;
  wheel->PaidTurnButton = paid;
  wheel->FreeTurnButton = free;
  wheel->btnClose = close;
  wheel->Circle = disc->object();
  wheel->spinReward = spin;
  wheel->tickClip = SectorTick();
  for (int i = 0; i < n; ++i) {
    FortuneWheelSector s;
    s.Probability = first ? kFirstSectorWeight[i] : kSectorWeight[i];
    hb::Ref<FortuneWheelManager> w(wheel);
    const float prize = float(kSectorPrize[i]);
    s.RewardCallback = [w, prize] {
      if (w) w->RewardCoins(prize);
    };
    wheel->Sectors.push_back(s);
  }
  spin->first = first;
  hb::Ref<hb::Text>* fields[] = {&spin->prizeText1, &spin->prizeText2, &spin->prizeText3, &spin->prizeText4,
                                 &spin->prizeText5, &spin->prizeText6, &spin->prizeText7, &spin->prizeText8};
  for (int k = 1; k <= 8; ++k) *fields[k - 1] = labels[size_t(k)];
  if (effects) {
    spin->money = effects->money;
    spin->exp = effects->star;
    spin->moneyPos = effects->MoneyBar;
    spin->expPos = effects->starEXPBar;
  }
  hb::Ref<FortuneWheelManager> w(wheel);
  free->AddListener([w] {
    if (w) w->TurnWheelButtonClick();
  });
  paid->AddListener([w] {
    if (w) w->TurnWheelForAds();
  });
  hb::Ref<hb::RectTransform> panelRef(panel->GetComponent<hb::RectTransform>());
  close->AddListener([panelRef] {
    UIManager* m = UIManager::instance.get();
    if (!m) return;
    m->TurnOffPopUp(panelRef.get());
    m->OnClickInter();
  });
  popup->SetActive(false);
  return parts;
}

hb::Template NoAdNotice() {
  return hb::Template("NoAdNotice", [](hb::SceneObject& root) {
    auto* rt = root.AddComponent<hb::RectTransform>();
    rt->sizeDelta = {760, 100};
    auto* bg = root.AddComponent<hb::Image>(Color{0.16f, 0.18f, 0.26f, 0.88f});
    bg->cornerRadius = 40;
    bg->raycastTarget = false;
    hb::Text* t = ui::MakeText(&root, "Text", {0.5f, 0.5f}, {0, 0}, {720, 80}, "", 46, kCream, hb::Fonts::Outlined());
    Localise(t, TextId::kAdNotReady, true);
    root.AddComponent<FloatingNotice>();
  });
}

// A boost button: children 0-2 its face (the ad mark, "x2", the icon), child 3
// the seconds left ("3m" while idle).
hb::Text* BoostButton(hb::SceneObject* bar, const std::string& name, float x, Color face, const char* icon) {
  hb::Image* bg = ui::MakeImage(bar, name, {0.5f, 0.5f}, {x, 0}, {270, 130}, face, {}, 40);
  PressFeedback(bg->object()->AddComponent<hb::Button>());
  Picture(bg->object(), "Ad", {112, 48}, {58, 58}, RewardSprite::kAd);
  ui::MakeText(bg->object(), "x2", {0.5f, 0.5f}, {84, -2}, {90, 70}, "x2", 50, Color::Hex(0xFFE066),
               hb::Fonts::Outlined());
  Picture(bg->object(), "Icon", {-84, 0}, {92, 92}, icon);
  return ui::MakeText(bg->object(), "Remain", {0.5f, 0.5f}, {0, 0}, {130, 70}, "3m", 48, kCream, hb::Fonts::Outlined());
}

void BuildBottomBar(UIManager& m, hb::Ref<FortuneWheelManager> regular, hb::SceneObject* noticeParent) {
  hb::SceneObject* bar = m.BottomUI.get();
  if (!bar) return;
  // The HUD places the bar above the banner strip at the bottom of the screen.
  auto* boosts = bar->AddComponent<BoostButtons>();
  boosts->noAdNotice = NoAdNotice();
  boosts->noticeParent = noticeParent;
  hb::Text* income = BoostButton(bar, "IncomeBoost", -310, Color::Hex(0x2E9D5B), RewardSprite::kIncome);
  hb::Text* speed = BoostButton(bar, "SpeedBoost", 310, Color::Hex(0x3A7BD5), RewardSprite::kSpeed);
  m.incomeRemain = income;
  m.speedRemain = speed;
  hb::Ref<BoostButtons> b(boosts);
  income->object()->parent()->GetComponent<hb::Button>()->AddListener([b] {
    if (b) b->PressIncome();
  });
  speed->object()->parent()->GetComponent<hb::Button>()->AddListener([b] {
    if (b) b->PressSpeed();
  });

  hb::Image* wheelFace =
      ui::MakeImage(bar, "WheelButton", {0.5f, 0.5f}, {0, 8}, {160, 160}, {1, 1, 1, 1}, RewardSprite::kWheel);
  wheelFace->preserveAspect = true;
  auto* wheelButton = wheelFace->object()->AddComponent<hb::Button>();
  PressFeedback(wheelButton);
  hb::Image* notice =
      ui::MakeImage(wheelFace->object(), "SpinNotice", {0.5f, 0.5f}, {58, 58}, {92, 50}, Color::Hex(0xF0463C), {}, 25);
  notice->raycastTarget = false;
  hb::Text* freeText =
      ui::MakeText(notice->object(), "Text", {0.5f, 0.5f}, {0, 0}, {86, 44}, "", 30, kCream, hb::Fonts::Outlined());
  Localise(freeText, TextId::kFreeSpinButton, true);
  m.SpinNotice = notice->object();
  wheelButton->AddListener([regular] {
    if (!regular || regular->object()->activeSelf()) return;
    regular->object()->SetActive(true);
    if (UIManager* u = UIManager::instance.get())
      if (hb::SceneObject* panel = regular->object()->FindChild("Panel"))
        u->OpenPopUp(panel->GetComponent<hb::RectTransform>());
  });

  // In a wide window the three stand beside the ad banner, in the same order
  // left to right: the boost for income and the wheel on its left, the speed
  // boost on its right.
  auto* layout = bar->AddComponent<BottomBarLayout>();
  layout->bannerName = "HouseAdBanner";
  layout->hud = bar->parent() ? bar->parent()->GetComponent<HudLayout>() : nullptr;
  if (!layout->hud) hb::Log::Warning("wheel section: no HUD layout over the bottom bar; its buttons stay in their row");
  for (auto [piece, side] : {std::pair{income->object()->parent(), -1}, std::pair{wheelFace->object(), -1},
                             std::pair{speed->object()->parent(), 1}}) {
    auto* rt = piece->GetComponent<hb::RectTransform>();
    layout->pieces.push_back({hb::Ref<hb::RectTransform>(rt), rt->anchoredPosition, side});
  }
}

void BuildAdBreak(UIManager& m, hb::SceneObject* canvas) {
  hb::Image* panel =
      ui::MakeImage(canvas, "AdBreak", {0.5f, 1}, {0, -360}, {600, 200}, Color{0.12f, 0.14f, 0.22f, 0.9f}, {}, 48);
  panel->raycastTarget = false;
  hb::SceneObject* p = panel->object();
  Picture(p, "Ad", {-210, 0}, {110, 110}, RewardSprite::kAd);
  hb::Text* label = ui::MakeText(p, "Label", {0.5f, 0.5f}, {40, 36}, {380, 60}, "", 44, kCream, hb::Fonts::Outlined());
  Localise(label, TextId::kAdBreakIn, true);
  hb::Text* seconds = ui::MakeText(p, "Seconds", {0.5f, 0.5f}, {40, -38}, {200, 90}, "5", 84, Color::Hex(0xFFD447),
                                   hb::Fonts::Outlined());
  m.adBreak = p;
  m.timerText = seconds;
  p->SetActive(false);
}

void BuildIdleCountdown(hb::SceneObject* canvas) {
  hb::RectTransform* spot = ui::MakeRect(canvas, "IdleCountdown", {1, 0.5f}, {-100, -260}, {140, 140});
  hb::Image* bg =
      ui::MakeImage(spot->object(), "Bg", {0.5f, 0.5f}, {0, 0}, {140, 140}, Color{0, 0, 0, 0.45f}, "circle");
  hb::Image* ring =
      ui::MakeImage(spot->object(), "Ring", {0.5f, 0.5f}, {0, 0}, {128, 128}, Color::Hex(0xFFD447), "circle");
  ring->fillMethod = hb::ImageFill::Radial;
  ui::MakeImage(ring->object(), "Hole", {0.5f, 0.5f}, {0, 0}, {100, 100}, Color{0.12f, 0.14f, 0.22f, 1}, "circle");
  hb::Text* text =
      ui::MakeText(spot->object(), "Seconds", {0.5f, 0.5f}, {0, 0}, {90, 80}, "", 60, kCream, hb::Fonts::Outlined());
  hb::Image* ad =
      ui::MakeImage(spot->object(), "Ad", {0.5f, 0.5f}, {52, 52}, {54, 54}, {1, 1, 1, 1}, RewardSprite::kAd);
  for (hb::Image* i : {bg, ring, ad}) i->raycastTarget = false;
  auto* timer = spot->object()->AddComponent<InactiveTimer>();
  timer->image = ring;
  timer->bg = bg;
  timer->text = text;
  timer->adIcon = ad;
  timer->time = 30;
  timer->play = false;
  for (hb::Component* c : {static_cast<hb::Component*>(bg), static_cast<hb::Component*>(ring),
                           static_cast<hb::Component*>(text), static_cast<hb::Component*>(ad)})
    c->object()->SetActive(false);
}

}  // namespace

void BuildWheelsAndBoosts() {
  EnsureRewardSprites();
  UIManager* m = hb::FindFirst<UIManager>(true);
  EffectManager* effects = hb::FindFirst<EffectManager>(true);
  if (!m) {
    hb::Log::Warning("No HUD in this scene: the wheels and boosts are left out");
    return;
  }
  hb::Canvas* canvas = ui::MakeCanvas("WheelCanvas", 40);
  WheelParts regular = BuildWheelPopup(canvas->object(), "SpinWheel", false, effects);
  WheelParts firstRun = BuildWheelPopup(canvas->object(), "FirstSpinWheel", true, effects);
  m->FirstSpinWheel = firstRun.popup;
  hb::Canvas* overlay = ui::MakeCanvas("AdBreakCanvas", 35);
  BuildBottomBar(*m, regular.wheel, effects ? effects->effectUI.get() : overlay->object());
  BuildAdBreak(*m, overlay->object());
  BuildIdleCountdown(m->object());
}

}  // namespace world
