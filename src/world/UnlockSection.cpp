// The area entries of the gameplay scene: every row of the unlock order
// becomes an entry whose first child gathers the area's content (found by
// name among what the other sections built, or built here) and whose second
// child is its pad. Also the focus camera, the one-shot "shop open" sign with
// its banner and, behind --debug, the test pad that opens everything.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "game/checkout/MoneyPiile.h"
#include "game/core/FocusCamera.h"
#include "game/core/GameManager.h"
#include "game/core/TemplateActivator.h"
#include "game/core/Unlock.h"
#include "game/core/UnlockAll.h"
#include "game/player/PlayerControl.h"
#include "game/shell/LaguageSetter.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/CameraRig.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiBuild.h"
#include "world/BuildHelpers.h"
#include "world/CustomerTemplates.h"
#include "world/Environment.h"
#include "world/GoodsLayout.h"
#include "world/Sections.h"
#include "world/Texts.h"
#include "world/UnlockOrder.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec3;
namespace Meshes = hb::Meshes;

constexpr float kPadSize = 2.4f;
// The shop's checker floor stands this high above the ground.
constexpr float kShopFloorRise = 0.16f;

hb::FontPtr PriceFont() {
  static hb::FontPtr f = std::make_shared<hb::Font>(hb::Font{"DejaVu Sans", true, true});
  return f;
}

// ---- pads -------------------------------------------------------------------

hb::MeshPtr PadTile(uint32_t fill, uint32_t rim) {
  static std::map<uint64_t, hb::MeshPtr> made;
  hb::MeshPtr& m = made[(uint64_t(fill) << 32) | rim];
  if (!m)
    m = Meshes::Merge({
        MeshPiece(Meshes::BevelBox(0.08f), {0, 0.03f, 0}, {kPadSize, 0.06f, kPadSize}, rim),
        MeshPiece(Meshes::BevelBox(0.08f), {0, 0.05f, 0}, {kPadSize - 0.36f, 0.07f, kPadSize - 0.36f}, fill),
        // A coin in the middle: what the pad takes.
        MeshPiece(Meshes::Cylinder(16), {0, 0.1f, 0}, {0.8f, 0.05f, 0.8f}, 0xFFD447),
        MeshPiece(Meshes::Cylinder(16), {0, 0.13f, 0}, {0.55f, 0.02f, 0.55f}, 0xF2B705),
    });
  return m;
}

hb::WorldText* FloatingText(hb::SceneObject* parent, const std::string& name, float height, float size, Color c) {
  hb::SceneObject* o = MakeObject(name, parent);
  o->transform.localPosition = {0, height, 0};
  auto* t = o->AddComponent<hb::WorldText>();
  t->worldHeight = size;
  t->color = c;
  t->font = PriceFont();
  return t;
}

Unlock* BuildPad(hb::SceneObject* entry, hb::SceneObject* content, const AreaEntry& plan, Vec3 at, bool byAd) {
  hb::SceneObject* pad = MakeObject("Pad", entry);
  pad->SetTag("Unlock");
  // Inside the shop the pad lies on its raised floor, not under it.
  const bool inShop =
      std::fabs(at.x - kShopCenter.x) < kShopSize.x * 0.5f && std::fabs(at.z - kShopCenter.z) < kShopSize.z * 0.5f;
  pad->transform.SetPosition({at.x, kGroundY + (inShop ? kShopFloorRise : 0.0f), at.z});
  auto* box = pad->AddComponent<hb::BoxVolume>(Vec3{kPadSize, 2.0f, kPadSize}, Vec3{0, 1.0f, 0});
  hb::SceneObject* visuals = MakeObject("Visuals", pad);
  visuals->AddComponent<hb::MeshRenderer>(byAd ? PadTile(0x8E5CF0, 0xFFFFFF) : PadTile(0x3BB273, 0xFFFFFF))
      ->castShadows = false;
  auto* u = pad->AddComponent<Unlock>();
  u->unlock = content;
  u->price = plan.price;
  u->exp = plan.exp;
  u->minLevel = plan.minLevel;
  u->unlockByRewardAd = byAd;
  if (!byAd) {
    u->priceText = FloatingText(visuals, "Price", 1.3f, 1.1f, Color::Hex(0xFFFFFF));
    // What is still owed reads while the player pays in, also from the car
    // parked over the pad.
    u->priceText->drawOnTop = true;
    return u;
  }
  // An ad pad shows a play sign and the hold's progress; both wait, switched
  // off, until an ad is ready.
  hb::Canvas* canvas = hb::ui::MakeCanvas("HoldCanvas");
  canvas->mode = hb::CanvasMode::World;
  canvas->worldTextResolution = 2;
  hb::SceneObject* co = canvas->object();
  co->SetParent(pad, false);
  co->transform.localPosition = {0, 2.1f, 0};
  // Pads turn a quarter when they start; the bar keeps facing the camera.
  co->transform.localRotation = hb::Quat::Euler(0, -90, 0);
  co->transform.localScale = {0.01f, 0.01f, 0.01f};
  co->GetComponent<hb::RectTransform>()->sizeDelta = {200, 36};
  hb::Slider* slider = hb::ui::MakeSlider(co, "Hold", {0.5f, 0.5f}, {0, 0}, {200, 36}, Color::Hex(0x2B2D42, 0.8f),
                                          Color::Hex(0xFFD447), false);
  slider->interactable = false;
  slider->object()->SetActive(false);
  u->progressSlider = slider;
  u->visualsToDisable = {visuals};
  u->unlockCollider = box;
  visuals->SetActive(false);
  box->SetEnabled(false);
  return u;
}

// ---- content built here
// ------------------------------------------------------

hb::SceneObject* Solid(hb::SceneObject* parent, const std::string& name, Vec3 at, hb::MeshPtr mesh,
                       Vec3 obstacle = {}) {
  hb::SceneObject* o = MakeObject(name, parent);
  o->transform.SetPosition({at.x, kGroundY, at.z});
  o->AddComponent<hb::MeshRenderer>(std::move(mesh));
  if (obstacle.x > 0) o->AddComponent<hb::NavObstacle>()->size = obstacle;
  return o;
}

hb::MeshPtr WorkerHut(uint32_t roof) {
  return Meshes::Merge({
      MeshPiece(Meshes::BevelBox(0.05f), {0, 0.9f, 0}, {2.0f, 1.8f, 1.6f}, 0xE6C79A),
      MeshPiece(Meshes::Box(), {0, 1.95f, 0}, {2.4f, 0.3f, 2.0f}, roof),
      MeshPiece(Meshes::Box(), {0, 0.6f, 0.81f}, {0.6f, 1.2f, 0.04f}, 0x9C5B3B),
      // A rack of tools beside it.
      MeshPiece(Meshes::Box(), {1.35f, 0.55f, 0.2f}, {0.08f, 1.1f, 0.08f}, 0x8E5A32),
      MeshPiece(Meshes::Box(), {1.35f, 1.0f, 0.2f}, {0.1f, 0.25f, 0.5f}, 0x9E9E9E),
      MeshPiece(Meshes::Box(), {0, 0.02f, 1.4f}, {1.4f, 0.04f, 1.0f}, 0xD9D4C7),
  });
}

hb::MeshPtr CashierStool() {
  return Meshes::Merge({
      MeshPiece(Meshes::Cylinder(10), {0, 0.35f, 0}, {0.12f, 0.7f, 0.12f}, 0x6D4C33),
      MeshPiece(Meshes::Cylinder(14), {0, 0.72f, 0}, {0.6f, 0.08f, 0.6f}, 0xE45B4F),
      MeshPiece(Meshes::Cylinder(14), {0, 0.03f, 0}, {0.5f, 0.06f, 0.5f}, 0x6D4C33),
  });
}

// A striped awning over the back of each market stall, seen from above as a
// roof strip that leaves the goods in view. `at` is where the mesh stands.
hb::MeshPtr Awning(Vec3 at) {
  std::vector<Meshes::Piece> p;
  for (Vec3 stall : {kCheeseShelfPos, kStrawberryShelfPos, kJamShelfPos}) {
    const Vec3 c{stall.x - at.x, 0, stall.z - at.z};
    for (float side : {-1.8f, 1.8f})
      p.push_back(MeshPiece(Meshes::Cylinder(8), c + Vec3{side, 1.35f, -0.55f}, {0.12f, 2.7f, 0.12f}, 0xFFFFFF));
    for (int i = 0; i < 8; ++i)
      p.push_back(MeshPiece(Meshes::Box(), c + Vec3{-1.75f + 0.5f * float(i), 2.65f, -0.3f}, {0.5f, 0.08f, 0.9f},
                            i % 2 ? 0xFFFFFF : 0xE45B4F, {-18, 0, 0}));
  }
  return Meshes::Merge(p);
}

hb::MeshPtr TownFountain() {
  std::vector<Meshes::Piece> p{
      MeshPiece(Meshes::Cylinder(8), {0, 0.3f, 0}, {3.4f, 0.6f, 3.4f}, 0xD9D2C5),
      MeshPiece(Meshes::Cylinder(8), {0, 0.56f, 0}, {3.0f, 0.06f, 3.0f}, 0x5EC8F2),
      MeshPiece(Meshes::Cylinder(8), {0, 1.1f, 0}, {0.5f, 1.4f, 0.5f}, 0xC9C1B2),
      MeshPiece(Meshes::Cylinder(10), {0, 1.85f, 0}, {1.4f, 0.2f, 1.4f}, 0xD9D2C5),
      MeshPiece(Meshes::Cone(10), {0, 2.4f, 0}, {0.5f, 0.9f, 0.5f}, 0x5EC8F2),
  };
  return Meshes::Merge(p);
}

hb::MeshPtr Garden() {
  std::vector<Meshes::Piece> p;
  const uint32_t blooms[] = {0xFF6F91, 0xFFE066, 0xC77DFF, 0xFF9F43};
  for (int b = 0; b < 4; ++b) {
    const float bx = float(b % 2) * 5.0f - 2.5f, bz = float(b / 2) * 4.0f - 2.0f;
    p.push_back(MeshPiece(Meshes::Cylinder(12), {bx, 0.1f, bz}, {3.0f, 0.2f, 2.0f}, 0x7B5436));
    for (int i = 0; i < 7; ++i) {
      const float x = bx - 1.0f + float(i % 4) * 0.65f, z = bz - 0.4f + float(i / 4) * 0.7f;
      p.push_back(MeshPiece(Meshes::Cylinder(5), {x, 0.35f, z}, {0.06f, 0.4f, 0.06f}, 0x4FA84A));
      p.push_back(MeshPiece(Meshes::Sphere(6), {x, 0.6f, z}, {0.3f, 0.24f, 0.3f}, blooms[(b + i) % 4]));
    }
  }
  // A bench between the beds.
  p.push_back(MeshPiece(Meshes::Box(), {0, 0.45f, 0}, {1.8f, 0.1f, 0.5f}, 0xB77B48));
  p.push_back(MeshPiece(Meshes::Box(), {0, 0.75f, -0.22f}, {1.8f, 0.5f, 0.08f}, 0xB77B48));
  for (float x : {-0.8f, 0.8f}) p.push_back(MeshPiece(Meshes::Box(), {x, 0.2f, 0}, {0.1f, 0.4f, 0.45f}, 0x3A3F4A));
  return Meshes::Merge(p);
}

hb::MeshPtr MillTower() {
  return Meshes::Merge({
      MeshPiece(Meshes::Cylinder(8), {0, 2.5f, 0}, {2.6f, 5.0f, 2.6f}, 0xF6E9CC),
      MeshPiece(Meshes::Cone(8), {0, 5.8f, 0}, {3.2f, 1.8f, 3.2f}, 0xE45B4F),
      MeshPiece(Meshes::Box(), {0, 0.8f, 1.3f}, {0.8f, 1.6f, 0.1f}, 0x9C5B3B),
  });
}

hb::MeshPtr MillSails() {
  std::vector<Meshes::Piece> p{MeshPiece(Meshes::Cylinder(8), {0, 0, 0}, {0.4f, 0.3f, 0.4f}, 0x8E5A32, {90, 0, 0})};
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * 90.0f;
    const float r = a * 3.14159265f / 180.0f;
    p.push_back(MeshPiece(Meshes::Box(), {std::sin(r) * 1.7f, std::cos(r) * 1.7f, 0}, {0.5f, 3.0f, 0.06f}, 0xFFF6EC,
                          {0, 0, -a}));
  }
  return Meshes::Merge(p);
}

hb::MeshPtr CrateMesh() {
  return Meshes::Merge({
      MeshPiece(Meshes::BevelBox(0.06f), {0, 0.35f, 0}, {1.6f, 0.7f, 1.2f}, 0xB77B48),
      MeshPiece(Meshes::Box(), {0, 0.35f, 0.61f}, {1.6f, 0.12f, 0.02f}, 0x8E5A32),
      MeshPiece(Meshes::Box(), {0, 0.35f, -0.61f}, {1.6f, 0.12f, 0.02f}, 0x8E5A32),
  });
}

void BuildMoneyCrate(hb::SceneObject* content, Vec3 at) {
  hb::SceneObject* o = MakeObject("MoneyCrate", content);
  o->transform.SetPosition({at.x, kGroundY, at.z});
  o->SetTag("MoneyPile");
  o->AddComponent<hb::MeshRenderer>(CrateMesh());
  o->AddComponent<hb::BoxVolume>(Vec3{2.0f, 2.0f, 1.8f}, Vec3{0, 1.0f, 0});
  auto* pile = o->AddComponent<MoneyPiile>();
  pile->productToShow = MoneyBillTemplate();
  for (int i = 0; i < 8; ++i) {
    hb::SceneObject* slot = MakeObject("pos" + std::to_string(i), o);
    slot->transform.localPosition = {-0.45f + 0.3f * float(i % 4), 0.74f + 0.12f * float(i / 4), 0};
    pile->pos.emplace_back(slot);
  }
  pile->currentQuantity = 200;
}

void BuildOwnContent(hb::SceneObject* content, const AreaEntry& plan) {
  const Vec3 at = plan.ownAt;
  switch (plan.own) {
    case OwnContent::None:
      break;
    case OwnContent::HiredCashierPlace: {
      hb::SceneObject* counter = FindBuilt("Checkout1");
      const Vec3 c = counter ? counter->transform.position() : Vec3{-5.2f, kGroundY, -2.6f};
      Solid(content, plan.content[0], c + Vec3{1.3f, 0, -1.45f}, CashierStool());
      break;
    }
    case OwnContent::WorkerPlace: {
      // The roof follows the hut's place in the ad order, so every build of the
      // scene paints each hut the same colour.
      static const uint32_t roofs[] = {0x5DAE6B, 0x4F8FD1, 0xE45B4F};
      const auto& ads = AdUnlockOrder();
      const auto it = std::find_if(ads.begin(), ads.end(), [&](const AreaEntry& e) { return e.name == plan.name; });
      const size_t n = it == ads.end() ? 0 : size_t(it - ads.begin());
      Solid(content, plan.content[0], at, WorkerHut(roofs[n % 3]), {2.4f, 2.0f, 2.0f});
      break;
    }
    case OwnContent::MoneyCrate:
      BuildMoneyCrate(content, at);
      break;
    case OwnContent::MarketAwning:
      Solid(content, plan.content[0], at, Awning(at));
      break;
    case OwnContent::Fountain:
      Solid(content, plan.content[0], at, TownFountain(), {3.4f, 2.0f, 3.4f});
      break;
    case OwnContent::FlowerGarden:
      Solid(content, plan.content[0], at, Garden());
      break;
    case OwnContent::Windmill: {
      hb::SceneObject* mill = Solid(content, plan.content[0], at, MillTower(), {2.6f, 3.0f, 2.6f});
      hb::SceneObject* sails = MakeObject("Sails", mill);
      sails->transform.localPosition = {0, 4.6f, 1.5f};
      sails->AddComponent<hb::MeshRenderer>(MillSails());
      break;
    }
  }
}

// ---- entries
// -----------------------------------------------------------------

bool Inside(const hb::SceneObject* o, const hb::SceneObject* ancestor) {
  for (const hb::SceneObject* p = o; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

Vec3 PadPosition(const AreaEntry& plan) {
  for (const PadAnchor& a : plan.anchors)
    if (hb::SceneObject* o = FindBuilt(a.name)) return o->transform.position() + a.offset;
  return plan.fallback;
}

hb::SceneObject* BuildEntry(const AreaEntry& plan, bool byAd) {
  hb::SceneObject* entry = MakeObject("Area_" + plan.name);
  hb::SceneObject* content = MakeObject("Content", entry);
  if (plan.plain) content->SetTag("Area");
  // The pad's spot is read before the content moves under the entry.
  const Vec3 padAt = PadPosition(plan);
  BuildOwnContent(content, plan);
  for (const std::string& name : plan.content) {
    if (plan.own != OwnContent::None && name == plan.content[0]) continue;
    if (hb::SceneObject* o = FindBuilt(name)) {
      // A pile that a farm place holds already comes along with it.
      if (!Inside(o, content)) o->SetParent(content, true);
    } else
      hb::Log::Info("area entry " + plan.name + ": nothing named " + name + " in this scene yet");
  }
  BuildPad(entry, content, plan, padAt, byAd);
  return entry;
}

// The sign that goes up at the shop's door once the shop is open, with a
// banner that slides in the first time on this install.
void BuildShopOpenSign(hb::SceneObject* shopContent) {
  hb::SceneObject* watch = FindBuilt("Checkout1");
  if (!watch || !shopContent) return;
  hb::Template sign("OpenSign", [](hb::SceneObject& root) {
    root.AddComponent<hb::MeshRenderer>(Meshes::Merge({
        MeshPiece(Meshes::Box(), {0, 0.6f, 0}, {0.1f, 1.2f, 0.1f}, 0x6D4C33),
        MeshPiece(Meshes::BevelBox(0.05f), {0, 1.45f, 0}, {1.3f, 0.6f, 0.08f}, 0x3BB273),
    }));
    hb::SceneObject* label = MakeObject("Label", &root);
    label->transform.localPosition = {0, 1.45f, 0.06f};
    // Printed on the board's face, turned half round to read left to right
    // from the camera: a label turned to the camera leaned back into the board
    // under the steep view, and its upper half (a word's accents) was hidden.
    label->transform.localRotation = hb::Quat::Euler(0, 180, 0);
    auto* t = label->AddComponent<hb::WorldText>();
    t->faceCamera = false;
    t->worldHeight = 0.4f;
    Localise(t, TextId::kOpenSign, false);
  });
  hb::Canvas* canvas = hb::ui::MakeCanvas("BannerCanvas", 30);
  hb::Image* banner = hb::ui::MakeImage(canvas->object(), "NewAreaBanner", {0.5f, 1}, {0, -240}, {760, 130},
                                        Color::Hex(0x3BB273, 0.95f), {}, 40);
  banner->raycastTarget = false;
  hb::Text* text = hb::ui::MakeText(banner->object(), "Text", {0.5f, 0.5f}, {0, 0}, {720, 110}, "", 58,
                                    Color::Hex(0xFFFFFF), hb::Fonts::Outlined());
  auto* setter = text->object()->AddComponent<LaguageSetter>();
  setter->index = TextId::kNewAreaUnlocked;
  setter->outline = true;

  auto* activator = MakeObject("ShopOpenSign")->AddComponent<TemplateActivator>();
  activator->objectToWatch = watch;
  activator->templateToInstantiate = sign;
  activator->tough = shopContent;
  activator->targetToEnable = banner->object();
  // Beside the paying spot, toward the door; under the watched object's parent
  // (the shop's content), which stands at the world's origin.
  activator->localPosition = watch->transform.position() + Vec3{2.0f, 0, 4.4f};
  activator->localRotation = hb::Quat::Euler(0, 0, 0);
}

void BuildFocusCamera() {
  hb::SceneObject* rigObj = FindBuilt("FocusRig");
  auto* fc = MakeObject("FocusCamera")->AddComponent<FocusCamera>();
  if (!rigObj) {
    hb::Log::Warning(
        "unlock section: no FocusRig; offered pads are not shown "
        "by the camera");
    return;
  }
  rigObj->SetTag("FocusCamera");
  fc->virtualCamera = rigObj->GetComponent<hb::CameraRig>();
}

void BuildTestPad() {
  hb::SceneObject* pad = MakeObject("UnlockAllPad");
  pad->transform.SetPosition({-3.0f, kGroundY, 10.0f});
  pad->AddComponent<hb::BoxVolume>(Vec3{kPadSize, 2.0f, kPadSize}, Vec3{0, 1.0f, 0});
  pad->AddComponent<hb::MeshRenderer>(PadTile(0xE45B4F, 0x3A3F4A))->castShadows = false;
  FloatingText(pad, "Label", 1.1f, 0.6f, Color::Hex(0xFFFFFF))->text = "ALL";
  pad->AddComponent<UnlockAll>()->unlock = true;
}

}  // namespace

bool debugContent = false;

void BuildUnlockOrder() {
  hb::SceneObject* gmObject = FindBuilt("GameManager");
  GameManager* gm = gmObject ? gmObject->GetComponent<GameManager>() : nullptr;
  if (!gm) {
    hb::Log::Error("unlock section: no GameManager; the world stays closed");
    return;
  }
  hb::SceneObject* root = MakeObject("UnlockOrder");
  for (const AreaEntry& plan : MoneyUnlockOrder()) {
    hb::SceneObject* e = BuildEntry(plan, false);
    e->SetParent(root, true);
    gm->unlockOrder.emplace_back(e);
  }
  for (const AreaEntry& plan : AdUnlockOrder()) {
    hb::SceneObject* e = BuildEntry(plan, true);
    e->SetParent(root, true);
    gm->videoAdUnlockOrder.emplace_back(e);
  }
  // The bonus is never restored: the scene offers it with its content closed.
  if (!gm->videoAdUnlockOrder.empty()) gm->videoAdUnlockOrder.back()->child(0)->SetActive(false);
  // The shop is the second entry.
  if (gm->unlockOrder.size() > 1) BuildShopOpenSign(gm->unlockOrder[1]->child(0));
  BuildFocusCamera();
  for (hb::SceneObject* player : FindBuiltTagged("Player"))
    if (auto* pc = player->GetComponent<PlayerControl>()) pc->money = MoneyBillTemplate();
  if (debugContent) BuildTestPad();
}

}  // namespace world
