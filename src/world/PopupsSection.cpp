// The gameplay screen's popups: the level-up popup, the upgrade screen with
// its four tabs, and the first-theft banner. Each popup is a canvas of its
// own (switched off while closed) holding a dimmed backdrop and a "Panel"
// that slides in and out. Sizes are canvas units of the 1080 × 1920
// reference, whose shorter side fills the window's shorter side, so the
// panels fit a portrait phone and a landscape window alike.
#include "game/core/GameManager.h"
#include "game/ui/GetUpgradeForTab.h"
#include "game/ui/ListPanelLayout.h"
#include "game/ui/PopOut.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIOpen.h"
#include "game/ui/UpgradeItem.h"
#include "platform/app/HouseAds.h"
#include "platform/ui/UiBuild.h"
#include "world/BuildHelpers.h"
#include "world/HudSprites.h"
#include "world/Sections.h"
#include "world/Sprites.h"
#include "world/Texts.h"

namespace world {

// Declared ahead because the popups' listeners use it before its definition near the end. It stays
// outside the unnamed namespace so that both places name the same function.
hb::RectTransform* UIManagerPanel(hb::SceneObject* canvas);

namespace {

using hb::Color;
using hb::Vec2;
namespace ui = hb::ui;

const Color kCream = Color::Hex(0xFFF8EE);
const Color kInk = Color::Hex(0x3A3046);
const Color kGold = Color::Hex(0xFFD447);
const Color kGreen = Color::Hex(0x4CB860);
const Color kOrange = Color::Hex(0xFF9F43);
const Color kRowBg = Color::Hex(0xF1E6D2);

// Visits every object and keeps the first UIManager met; the walk is not cut short, so the test on
// found is what stops a later one from replacing it. Returns null when the scene has none, which
// BuildPopups checks.
UIManager* FindUiManager() {
  UIManager* found = nullptr;
  hb::Engine::Get().ForEachObject([&](hb::SceneObject* o) {
    if (!found) found = o->GetComponent<UIManager>();
  });
  return found;
}

hb::Text* Label(hb::SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, int32_t row,
                float fontSize, Color colour, bool outline) {
  // The text starts empty and Localise fills it from the row. The outline flag goes both to the
  // font choice here and to Localise, so the two must stay in step.
  hb::Text* t = ui::MakeText(parent, name, anchor, pos, size, "", fontSize, colour,
                             outline ? hb::Fonts::Outlined() : hb::Fonts::Plain());
  Localise(t, row, outline);
  return t;
}

// A popup canvas: the dim backdrop (it takes presses meant for the world)
// and the panel. The canvas carries UIOpen: while it shows, the world does
// not take the player's drag.
hb::SceneObject* PopupCanvas(const std::string& name, int order, Vec2 panelSize, hb::SceneObject** panelOut) {
  hb::Canvas* canvas = ui::MakeCanvas(name, order);
  hb::SceneObject* root = canvas->object();
  hb::RectTransform* dim = ui::MakeStretch(root, "Dim");
  dim->object()->AddComponent<hb::Image>(Color{0, 0, 0, 0.5f});
  // UIManagerPanel finds this child by the name "Panel"; under another name the lookup would give
  // null and the listeners would have no panel to slide.
  hb::Image* panel = ui::MakeImage(root, "Panel", {0.5f, 0.5f}, {0, 0}, panelSize, kCream, {}, 56);
  *panelOut = panel->object();
  root->AddComponent<UIOpen>();
  // Built switched off, so UIOpen does not hold back the player's drag until something opens the
  // popup.
  root->SetActive(false);
  return root;
}

// The anchor is the bottom centre of the parent, so pos.y counts upward from the panel's lower
// edge. The caption comes from a text row, and the code relies on the button having a child named
// "Label" that carries a Text.
hb::Button* PanelButton(hb::SceneObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color colour,
                        int32_t row, float fontSize = 58) {
  hb::Button* b = ui::MakeButton(parent, name, {0.5f, 0}, pos, size, colour, " ", fontSize, hb::Fonts::Outlined());
  Localise(b->object()->FindChild("Label")->GetComponent<hb::Text>(), row, true);
  PressFeedback(b);
  return b;
}

// ---- the level-up popup ---------------------------------------------------

void BuildLevelUpPopup(UIManager* m) {
  hb::SceneObject* p = nullptr;
  // Short enough for a landscape window, and raised clear of the banner
  // strip at the bottom, so both claim buttons show whole.
  hb::SceneObject* root = PopupCanvas("UILevelUp", 50, {820, 860}, &p);
  // Half the strip's height is the shift that centres the panel in the space left above the strip.
  p->GetComponent<hb::RectTransform>()->anchoredPosition = {0, hb::ads::kBannerHeight * 0.5f};
  Label(p, "Title", {0.5f, 1}, {0, -85}, {760, 120}, TextId::kLevelUp, 96, kGold, true);
  hb::Image* star = ui::MakeImage(p, "Star", {0.5f, 1}, {0, -200}, {110, 110}, {1, 1, 1, 1}, "star");
  star->preserveAspect = true;
  star->raycastTarget = false;

  // Capacity: old → new.
  hb::Image* capRow = ui::MakeImage(p, "CapacityRow", {0.5f, 1}, {0, -320}, {700, 110}, kRowBg, {}, 36);
  Label(capRow->object(), "Label", {0, 0.5f}, {170, 0}, {300, 90}, TextId::kCapacity, 48, kInk, false);
  // The figures here and in the reward row are starting texts. The Text objects are handed to the
  // UIManager, which gets the real values through ShowLevelUp.
  m->oldCart =
      ui::MakeText(capRow->object(), "Old", {1, 0.5f}, {-250, 0}, {110, 90}, "10", 60, kInk, hb::Fonts::Outlined());
  hb::Image* arrow = ui::MakeImage(capRow->object(), "Arrow", {1, 0.5f}, {-165, 0}, {60, 60}, kGreen, "arrow");
  arrow->raycastTarget = false;
  m->newCart =
      ui::MakeText(capRow->object(), "New", {1, 0.5f}, {-75, 0}, {110, 90}, "11", 60, kGreen, hb::Fonts::Outlined());

  // Rewards: money and experience.
  hb::Image* rewardRow = ui::MakeImage(p, "RewardRow", {0.5f, 1}, {0, -450}, {700, 120}, kRowBg, {}, 36);
  hb::Image* bill = ui::MakeImage(rewardRow->object(), "Money", {0, 0.5f}, {90, 0}, {110, 110}, {1, 1, 1, 1}, "money");
  bill->preserveAspect = true;
  m->reward = ui::MakeText(rewardRow->object(), "Reward", {0, 0.5f}, {250, 0}, {200, 100}, "+0", 64, kCream,
                           hb::Fonts::Outlined());
  hb::Image* xp = ui::MakeImage(rewardRow->object(), "Exp", {1, 0.5f}, {-250, 0}, {100, 100}, {1, 1, 1, 1}, "star");
  xp->preserveAspect = true;
  m->expBonus = ui::MakeText(rewardRow->object(), "Bonus", {1, 0.5f}, {-110, 0}, {180, 100}, "+0", 64, kCream,
                             hb::Fonts::Outlined());

  // The listeners run long after this function has returned, so they capture Refs and test them on
  // each press.
  hb::Ref<UIManager> mref(m);
  hb::Ref<hb::SceneObject> rootRef(root);
  // Measured from the panel's bottom, this button covers 40 to 160 and the one above it 190 to
  // 310. The reward row ends 510 below the top of the 860 panel, which is 350 from the bottom, so
  // 40 units stay free between them.
  hb::Button* free = PanelButton(p, "Claim", {0, 100}, {560, 120}, kGreen, TextId::kClaim, 64);
  free->AddListener([mref, rootRef] {
    if (mref && rootRef) mref->GetLevelUpRewardFree(rootRef.get());
  });
  // Three times the money after a rewarded ad; shown only while one is ready.
  hb::Button* triple = PanelButton(p, "ClaimAd", {0, 250}, {560, 120}, kOrange, TextId::kClaimTriple, 64);
  triple->AddListener([mref, rootRef] {
    if (mref && rootRef) mref->GetLevelUpRewardAds(rootRef.get());
  });
  auto* pop = triple->object()->AddComponent<PopOut>();
  pop->inplace = true;
  pop->delay = 1.0f;
  pop->checkForRewardedAd = true;
  m->UILevelUp = root;
  // The hook is static and replaces whatever was set before. It looks up UIManager::instance at
  // each call instead of capturing m, so it reaches the current controller, and a level-up with no
  // controller present does nothing.
  GameManager::showLevelUp = [](int32_t o, int32_t n, float r, float b) {
    if (UIManager* u = UIManager::instance.get()) u->ShowLevelUp(o, n, r, b);
  };
}

// ---- the upgrade screen ----------------------------------------------------

// One row: picture, name, level, price and buy button; a cover over a row
// whose line is not open yet.
hb::Template UpgradeRow() {
  // The builder captures nothing, so it does not depend on locals of the function that made the
  // template, and one template can serve all four tabs.
  return hb::Template("UpgradeRow", [](hb::SceneObject& root) {
    auto* rt = root.AddComponent<hb::RectTransform>();
    rt->sizeDelta = {860, 170};
    auto* bg = root.AddComponent<hb::Image>(kRowBg);
    bg->cornerRadius = 34;
    bg->raycastTarget = false;
    auto* item = root.AddComponent<UpgradeItem>();
    item->image = ui::MakeImage(&root, "Picture", {0, 0.5f}, {95, 0}, {130, 130}, {1, 1, 1, 1});
    item->image->preserveAspect = true;
    item->image->raycastTarget = false;
    // Title and level span 170 to 490 from the row's left edge, just right of the picture, which
    // ends at 160. The buy button starts at 555 in the 860 wide row, so a wider text would run
    // toward it.
    item->title = ui::MakeText(&root, "Title", {0, 0.5f}, {330, 28}, {320, 70}, "", 52, kInk, hb::Fonts::Plain());
    item->title->align = hb::TextAlign::Left;
    item->level = ui::MakeText(&root, "Level", {0, 0.5f}, {330, -36}, {320, 60}, "", 42, Color::Hex(0x7A6A58),
                               hb::Fonts::Plain());
    item->level->align = hb::TextAlign::Left;
    // Wide enough that the locked row's word clears the padlock.
    hb::Button* buy = ui::MakeButton(&root, "Buy", {1, 0.5f}, {-165, 0}, {280, 120}, kGreen, " ", 48);
    hb::SceneObject* label = buy->object()->FindChild("Label");
    item->price = label->GetComponent<hb::Text>();
    item->price->font = hb::Fonts::Outlined();
    // Moves the price 40 units right to make room for the icon, which covers 15 to 81 from the
    // button's left edge.
    label->GetComponent<hb::RectTransform>()->anchoredPosition = {40, 0};
    item->btnIcon = ui::MakeImage(buy->object(), "Icon", {0, 0.5f}, {48, 0}, {66, 66}, {1, 1, 1, 1}, "coin");
    item->btnIcon->preserveAspect = true;
    item->btnIcon->raycastTarget = false;
    item->upgradeBtn = buy;
    item->money = "coin";
    item->locked = "lock";
    // Each row's listener refers to its own item through a Ref, so a press is ignored once that
    // item is gone.
    hb::Ref<UpgradeItem> self(item);
    buy->AddListener([self] {
      if (self) self->Upgrade();
    });
    PressFeedback(buy, true);
    hb::Image* cover =
        ui::MakeImage(&root, "Cover", {0.5f, 0.5f}, {0, 0}, {860, 170}, Color{0.3f, 0.26f, 0.22f, 0.35f}, {}, 34);
    // The cover spans the whole row, buy button included, so it must not take presses itself.
    cover->raycastTarget = false;
    item->bg = cover->object();
  });
}

void BuildUpgradeScreen(UIManager* m) {
  hb::SceneObject* p = nullptr;
  hb::SceneObject* root = PopupCanvas("UpgradeUI", 45, {980, 860}, &p);
  p->GetComponent<hb::RectTransform>()->anchoredPosition = {0, hb::ads::kBannerHeight * 0.5f};  // clear of the banner
  auto* layout = root->AddComponent<ListPanelLayout>();
  layout->canvas = root->GetComponent<hb::Canvas>();
  layout->panel = p->GetComponent<hb::RectTransform>();
  layout->keptBelow = hb::ads::kBannerHeight;
  Label(p, "Title", {0.5f, 1}, {0, -62}, {700, 100}, TextId::kUpgrades, 76, kGold, true);
  const int32_t tabRows[4] = {TextId::kTabFields, TextId::kTabAnimals, TextId::kTabFactories, TextId::kTabAll};
  hb::Ref<UIManager> mref(m);
  hb::Template row = UpgradeRow();
  // The index i ties everything together: the caption row, the mark in tabBtnImages, the page in
  // tabs, the lister's type and the argument of OpenTab. Both vectors are filled by push_back in
  // this loop, so they must be empty beforehand for entry i to belong to tab i.
  for (int32_t i = 0; i < 4; ++i) {
    // Gives centres at -330, -110, 110 and 330. Buttons 205 wide leave gaps of 15, and the outer
    // edges at 432.5 stay inside the panel's half width of 490.
    const float x = -330 + 220 * float(i);
    hb::Button* tabButton =
        ui::MakeButton(p, "Tab" + std::to_string(i), {0.5f, 1}, {x, -165}, {205, 90}, Color::Hex(0xD9C7A8), " ", 40);
    Localise(tabButton->object()->FindChild("Label")->GetComponent<hb::Text>(), tabRows[i], false);
    // The current tab's mark sits over its button.
    hb::Image* mark = ui::MakeImage(tabButton->object(), "Selected", {0.5f, 0.5f}, {0, 0}, {205, 90}, kOrange, {}, 30);
    // The mark covers its button completely, so it lets presses through to the button; it also
    // needs a caption of its own because it hides the one below.
    mark->raycastTarget = false;
    Label(mark->object(), "Label", {0.5f, 0.5f}, {0, 0}, {195, 80}, tabRows[i], 40, kCream, true);
    // i is captured by value, so each button keeps its own tab number after the loop moves on.
    tabButton->AddListener([mref, i] {
      if (mref) mref->OpenTab(i);
    });
    PressFeedback(tabButton);
    m->tabBtnImages.push_back(mark->object());

    // Heights and places follow the window (ListPanelLayout).
    hb::RectTransform* tab = ui::MakeRect(p, "TabPage" + std::to_string(i), {0.5f, 0.5f}, {0, -108}, {920, 630});
    hb::ScrollList* list =
        ui::MakeScrollList(tab->object(), "List", {0.5f, 0.5f}, {0, 0}, {920, 630}, Color{0, 0, 0, 0});
    hb::Image* more = ui::MakeImage(tab->object(), "MoreBelow", {0.5f, 0}, {0, -24}, {56, 40}, kOrange, "arrow");
    more->preserveAspect = true;
    more->raycastTarget = false;
    more->object()->transform.localRotation = hb::Quat::Euler(0, 0, 180);
    // The layout gets the page, the list's rect, the list itself and the arrow together, since it
    // sizes the page and list to the window after they are built here at 920 by 630.
    layout->pages.push_back({tab, list->object()->GetComponent<hb::RectTransform>(), list, more->object()});
    auto* lister = tab->object()->AddComponent<GetUpgradeForTab>();
    lister->type = i;
    // All four listers share the row template; the type set above is what tells them apart, and
    // the rows go into the list's content object, not into the page.
    lister->rowTemplate = row;
    lister->contents = list->content;
    m->tabs.push_back(tab->object());
  }
  hb::Ref<hb::SceneObject> rootRef(root);
  hb::Button* close =
      ui::MakeButton(p, "Close", {1, 1}, {-20, -20}, {110, 110}, Color::Hex(0xE5533D), "X", 64, hb::Fonts::Outlined());
  // With the pivot in the top right corner, the offset of -20 puts that corner 20 units inside the
  // panel's. A centred pivot would leave the 110 wide button sticking out by 35.
  close->object()->GetComponent<hb::RectTransform>()->pivot = {1, 1};
  close->AddListener([mref, rootRef] {
    // Passes the sliding panel, looked up at press time, and not the canvas that holds it.
    if (mref && rootRef) mref->TurnOffPopUp(UIManagerPanel(rootRef.get()));
  });
  PressFeedback(close);

  // The HUD's button that opens it, bottom left above the joystick zone.
  hb::SceneObject* hud = nullptr;
  // Both the name and the component must match, so another object called "MainUI" is not taken for
  // the HUD.
  hb::Engine::Get().ForEachObject([&](hb::SceneObject* o) {
    if (!hud && o->name == "MainUI" && o->GetComponent<UIManager>()) hud = o;
  });
  // Without that HUD the screen itself is still built; it just gets no opening button here.
  if (!hud) return;
  hb::Button* open = ui::MakeButton(hud, "UpgradesButton", {0, 1}, {110, -480}, {150, 150}, kGreen, "", 40);
  hb::Image* icon = ui::MakeImage(open->object(), "Icon", {0.5f, 0.5f}, {0, 14}, {88, 88}, {1, 1, 1, 1}, "arrow");
  icon->raycastTarget = false;
  icon->object()->transform.localRotation = hb::Quat::Euler(0, 0, 0);
  Label(open->object(), "Caption", {0.5f, 0}, {0, 24}, {150, 40}, TextId::kUpgrades, 30, kCream, true);
  open->AddListener([mref, rootRef] {
    UIManager* u = mref.get();
    hb::SceneObject* r = rootRef.get();
    // A press while the screen is already showing is ignored, so the opening slide is not started
    // a second time.
    if (!u || !r || r->activeSelf()) return;
    // The canvas is switched on first, then the tab is chosen, and the slide starts last. Tab 3 is
    // the last entry of tabRows, kTabAll, so the screen opens there each time.
    r->SetActive(true);
    u->OpenTab(3);
    u->OpenPopUp(UIManagerPanel(r));
  });
  PressFeedback(open);
}

// ---- the first-theft banner ------------------------------------------------

void BuildTheftBanner(UIManager* m) {
  // This canvas has no backdrop and no UIOpen, so the banner does not block play. The banner's
  // centre is 160 above the top edge and half its height is 110, so its lower edge starts 50 units
  // out of view.
  hb::Canvas* canvas = ui::MakeCanvas("TheftBannerUI", 40);
  // Starts just above the top edge and slides 1020 units down into view.
  hb::Image* banner =
      ui::MakeImage(canvas->object(), "TheftBanner", {0.5f, 1}, {0, 160}, {980, 220}, Color::Hex(0xC0392B), {}, 44);
  banner->raycastTarget = false;
  Label(banner->object(), "Text", {0.5f, 0.5f}, {0, 0}, {920, 190}, TextId::kTheftBanner, 44, kCream, true);
  // The banner alone is switched off, while its canvas stays on; enabling targetToEnable is
  // therefore enough to bring it back.
  banner->object()->SetActive(false);
  m->targetToEnable = banner->object();
}

// ---- help at a pad --------------------------------------------------------

void BuildUnlockHelpPopup(UIManager* m) {
  hb::SceneObject* p = nullptr;
  hb::SceneObject* root = PopupCanvas("UnlockRewardUI", 48, {820, 720}, &p);
  Label(p, "Title", {0.5f, 1}, {0, -90}, {760, 110}, TextId::kPadHelpTitle, 80, kGold, true);
  hb::Image* bill = ui::MakeImage(p, "Money", {0.5f, 1}, {0, -235}, {150, 150}, {1, 1, 1, 1}, "money");
  bill->preserveAspect = true;
  bill->raycastTarget = false;
  Label(p, "Offer", {0.5f, 1}, {0, -375}, {720, 120}, TextId::kPadHelpOffer, 46, kInk, false);
  hb::Ref<UIManager> mref(m);
  hb::Ref<hb::SceneObject> rootRef(root);
  hb::Button* watch = PanelButton(p, "WatchAd", {0, 215}, {560, 120}, kOrange, TextId::kWatchAd, 58);
  // Calls AcceptUnlockHelp and closes nothing here, unlike the button below, which turns the popup
  // off itself.
  watch->AddListener([mref] {
    if (mref) mref->AcceptUnlockHelp();
  });
  hb::Button* no = PanelButton(p, "NoThanks", {0, 70}, {460, 100}, Color::Hex(0xB9A98F), TextId::kNoThanks, 48);
  no->AddListener([mref, rootRef] {
    if (mref && rootRef) mref->TurnOffPopUp(UIManagerPanel(rootRef.get()));
  });
  // Stores the whole canvas and not the panel, so switching it on brings the backdrop and UIOpen
  // along.
  m->unlockRewardUI = root;
}

}  // namespace

// Gives null for a null canvas, for one without a "Panel" child and for a panel without a
// RectTransform. The listeners pass the result straight on without testing it.
hb::RectTransform* UIManagerPanel(hb::SceneObject* canvas) {
  if (!canvas) return nullptr;
  hb::SceneObject* p = canvas->FindChild("Panel");
  return p ? p->GetComponent<hb::RectTransform>() : nullptr;
}

// The HUD must be built first, since its UIManager receives the references to every popup. Call
// this once per HUD: a second run would append four more tabs to the same vectors and build a
// second set of canvases.
void BuildPopups() {
  UIManager* m = FindUiManager();
  if (!m) {
    hb::Log::Warning("No HUD controller in the scene; the popups are not built");
    return;
  }
  BuildLevelUpPopup(m);
  BuildUpgradeScreen(m);
  BuildTheftBanner(m);
  BuildUnlockHelpPopup(m);
}

}  // namespace world
