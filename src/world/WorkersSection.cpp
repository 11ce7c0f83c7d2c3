// The hired help of the gameplay scene: a farm worker for the fields, one for
// the pens and one for the factories, two shippers, and the hired cashier at
// checkout 1. Each stands inside the content of the entry that hires it, so
// it starts work (and its nap timers) when that entry opens. Also the HUD's
// two slap buttons, the cashier's nap banner and the one-time nap hint.
//
// Runs after the unlock order, whose entries it fills.
#include <string>

#include "game/checkout/Cashier.h"
#include "game/core/Unlock.h"
#include "game/events/SleepManager.h"
#include "game/events/StopFarmer.h"
#include "game/events/farmerwork.h"
#include "game/goods/Cart.h"
#include "game/npc/AIController.h"
#include "game/player/NewPlayer.h"
#include "game/player/PlayerControl.h"
#include "game/ui/HudLayout.h"
#include "game/ui/UIManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiBuild.h"
#include "world/BuildHelpers.h"
#include "world/Environment.h"
#include "world/GoodsCatalog.h"
#include "world/NapShow.h"
#include "world/PlayerModel.h"
#include "world/Sections.h"
#include "world/Synth.h"
#include "world/Texts.h"
#include "world/UnlockOrder.h"

namespace world {
namespace {

using hb::Color;
using hb::SceneObject;
using hb::Vec3;

constexpr float kWorkerSpeed = 4.5f;
constexpr int kFarmWorkerSlots = 12;  // a factory's ten and a plot's one fit
constexpr int kShipperSlots = 10;
// Piles stand as obstacles: workers stop where their volume meets the pile's.
constexpr float kFarmWorkerStopping = 0.3f;
// Shippers walk right into a shelf's customers' zone, which reaches into the
// shelf's delivery volume.
constexpr float kShipperStopping = 0.15f;

enum class Hat : uint8_t { Straw, Cap, HardHat, None };

struct HirePlan {
  const char* entry;  // the ad entry that hires it
  bool farmer;
  const char* tagFarm;
  CharacterLook look;
  Hat hat;
  uint32_t hatColor;
};

CharacterLook Look(uint32_t shirt, uint32_t pants, uint32_t skin, uint32_t hair, float height) {
  CharacterLook l;
  l.shirt = Color::Hex(shirt);
  l.pants = Color::Hex(pants);
  l.skin = Color::Hex(skin);
  l.hair = Color::Hex(hair);
  l.cap = false;
  l.height = height;
  return l;
}

// Told apart from the player (blue shirt, red cap) and the customers (green,
// orange): the field hand in yellow under a straw hat, the herdsman in brown
// with a green cap, the factory hand in grey with a hard hat, the shippers in
// teal and purple delivery caps.
const HirePlan kHires[] = {
    {"FieldWorker", true, "Farm", Look(0xF9C74F, 0x3A6EA5, 0xE0AC84, 0x6B4226, 1.0f), Hat::Straw, 0xF3D27A},
    {"PenWorker", true, "Farm2", Look(0x8D6E63, 0x556B2F, 0xC68C6A, 0x212121, 1.02f), Hat::Cap, 0x2E7D32},
    {"FactoryWorker", true, "Farm3", Look(0x9EA7AD, 0x5B6770, 0xF2C7A5, 0xB5651D, 0.98f), Hat::HardHat, 0xFFC107},
    {"Shipper1", false, "", Look(0x26A69A, 0x2F3B46, 0xF2C9A0, 0x3E2723, 1.0f), Hat::Cap, 0x00695C},
    {"Shipper2", false, "", Look(0x9575CD, 0x37474F, 0x8D5B3E, 0x1B1B1B, 0.97f), Hat::Cap, 0x5E35B1},
};

SceneObject* FindBelow(SceneObject* root, const std::string& name) {
  if (!root) return nullptr;
  for (SceneObject* c : root->children()) {
    if (c->name == name) return c;
    if (SceneObject* f = FindBelow(c, name)) return f;
  }
  return nullptr;
}

hb::MeshPtr HatMesh(Hat hat, uint32_t rgb) {
  using namespace hb::Meshes;
  switch (hat) {
    case Hat::Straw:
      return Merge({MeshPiece(Cylinder(12), {0, 0.27f, 0}, {0.8f, 0.04f, 0.8f}, rgb),
                    MeshPiece(Cylinder(12), {0, 0.36f, 0}, {0.44f, 0.16f, 0.44f}, rgb),
                    MeshPiece(Cylinder(12), {0, 0.31f, 0}, {0.46f, 0.05f, 0.46f}, 0x6D4C33)});
    case Hat::Cap:
      return Merge({MeshPiece(Sphere(10), {0, 0.27f, 0}, {0.46f, 0.24f, 0.46f}, rgb),
                    MeshPiece(Box(), {0, 0.24f, 0.26f}, {0.3f, 0.03f, 0.2f}, rgb)});
    case Hat::HardHat:
      return Merge({MeshPiece(Sphere(10), {0, 0.28f, 0}, {0.5f, 0.3f, 0.5f}, rgb),
                    MeshPiece(Cylinder(12), {0, 0.2f, 0}, {0.58f, 0.03f, 0.58f}, rgb)});
    case Hat::None:
      break;
  }
  return nullptr;
}

// A hoe in the hand, shown while the worker works a place.
hb::MeshPtr ToolMesh() {
  using namespace hb::Meshes;
  static hb::MeshPtr m = Merge({MeshPiece(Cylinder(6), {0, 0.5f, 0}, {0.06f, 1.0f, 0.06f}, 0x8D6E4A),
                                MeshPiece(Box(), {0, 1.0f, 0.1f}, {0.3f, 0.06f, 0.25f}, 0x9E9E9E)});
  return m;
}

// A soft snore: a low rasping breath in, a quieter breath out, a pause.
synth::Samples Snore() {
  using namespace synth;
  Samples b = Silence(3.0f);
  Envelope in;
  in.attack = 0.35f;
  in.decay = 0.3f;
  in.sustain = 0.8f;
  in.release = 0.35f;
  in.exponential = false;
  AddTone(b, {0.1f, 1.1f, 62, 78, Wave::Saw, in, 0.45f, 28.0f, 0.6f});
  AddNoise(b, 0.1f, 1.1f, in, 0.25f, 700, 90, 91);
  Envelope out = in;
  out.attack = 0.2f;
  AddNoise(b, 1.5f, 0.8f, out, 0.12f, 500, 120, 92);
  LowPass(b, 900);
  Normalize(b, 0.6f);
  Declick(b);
  return b;
}

hb::ClipPtr SnoreClip() {
  static hb::ClipPtr c = synth::DeferredClip("Snore", Snore);
  return c;
}

// The sleep's look and sound, over the head: a stream of pale bubbles, three
// rising Zs and the snore. Returns the effect the character plays.
hb::ParticleEffect* BuildNap(SceneObject* root, float headY, bool farmer) {
  SceneObject* nap = MakeObject("Nap", root);
  nap->transform.localPosition = {0.15f, headY, 0};
  auto* fx = nap->AddComponent<hb::ParticleEffect>();
  fx->rate = 2.0f;
  fx->lifetime = 1.8f;
  fx->speed = 0.45f;
  fx->spread = 0.12f;
  fx->gravity = -0.2f;
  fx->startSize = 0.12f;
  fx->endSize = 0.3f;
  fx->startColor = Color{0.85f, 0.92f, 1.0f, 0.8f};
  fx->endColor = Color{0.85f, 0.92f, 1.0f, 0};
  auto* show = nap->AddComponent<NapShow>();
  show->effect = fx;
  for (int i = 0; i < 2; ++i) {
    SceneObject* z = MakeObject("Zzz" + std::to_string(i), nap);
    auto* t = z->AddComponent<hb::WorldText>();
    t->color = Color::Hex(0xBFE3FF);
    t->drawOnTop = true;
    Localise(t, TextId::kSnore, true);
    z->SetActive(false);
    show->zs.emplace_back(t);
  }
  auto* snore = nap->AddComponent<hb::AudioSource>();
  snore->clip = SnoreClip();
  snore->loop = true;
  snore->volume = 0;
  show->snore = snore;
  // Says so in the log each time a farm worker dozes off.
  if (farmer) {
    SceneObject* marker = MakeObject("Dozing", nap);
    marker->AddComponent<farmerwork>();
    marker->SetActive(false);
    show->whileAsleep = marker;
  }
  return fx;
}

// The stack goes in front, in the arms, as a customer's.
Cart* BuildStack(SceneObject* root, int slots) {
  SceneObject* holder = MakeObject("Stack", root);
  holder->transform.localPosition = {0, 0.95f, 0.45f};
  auto* cart = root->AddComponent<Cart>();
  for (int i = 0; i < slots; ++i) {
    SceneObject* slot = MakeObject("CartPos" + std::to_string(i), holder);
    slot->transform.localPosition = {0, kItemStackStep * float(i), 0};
    cart->CartPos.emplace_back(slot);
  }
  return cart;
}

void Dress(SceneObject* model, Hat hat, uint32_t rgb) {
  if (hat == Hat::None) return;
  if (SceneObject* head = FindBelow(model, "Head"))
    MakeObject("Hat", head)->AddComponent<hb::MeshRenderer>(HatMesh(hat, rgb));
}

AIController* BuildWorker(const HirePlan& plan, SceneObject* content, Vec3 at) {
  SceneObject* root = MakeObject(std::string(plan.entry) + "Hand", content);
  root->transform.SetPosition(at);
  root->SetTag(plan.farmer ? "Farmer" : "Shipper");
  auto* agent = root->AddComponent<hb::NavAgent>();
  agent->speed = kWorkerSpeed;
  agent->stoppingDistance = plan.farmer ? kFarmWorkerStopping : kShipperStopping;
  agent->radius = 0.4f;
  agent->separationWeight = 1.0f;
  auto* anim = root->AddComponent<hb::Animator>();
  // First child: the model.
  SceneObject* model = BuildCharacterModel(root, plan.look);
  Dress(model, plan.hat, plan.hatColor);
  // A farm worker's slap zone, three levels below its root.
  if (plan.farmer) {
    SceneObject* stop = MakeObject("STOP", MakeObject("SlapZone", MakeObject("SlapRig", root)));
    stop->SetTag("STOP");
    stop->AddComponent<hb::BoxVolume>(Vec3{2.6f, 2.0f, 2.6f}, Vec3{0, 1.0f, 0});
    stop->AddComponent<StopFarmer>();
  }
  Cart* cart = BuildStack(root, plan.farmer ? kFarmWorkerSlots : kShipperSlots);
  SceneObject* tool = MakeObject("Tool", root);
  tool->AddComponent<hb::MeshRenderer>(ToolMesh());
  tool->transform.localPosition = {0.45f, 0.4f, 0.2f};
  tool->SetActive(false);
  hb::ParticleEffect* nap = BuildNap(root, 2.3f, plan.farmer);
  auto* cps = root->AddComponent<hb::CapsuleVolume>(0.4f, 1.8f, Vec3{0, 0.9f, 0});

  auto* ai = root->AddComponent<AIController>();
  ai->famer = plan.farmer;
  ai->shipper = !plan.farmer;
  ai->tagFarm = plan.tagFarm;
  ai->cart = cart;
  ai->animator = anim;
  ai->tool = tool;
  ai->sleep = nap;
  ai->cps = cps;
  if (!plan.farmer) {
    SceneObject* spot = MakeObject(std::string(plan.entry) + "WaitingSpot", content);
    spot->transform.SetPosition(at + Vec3{-1.4f, 0, 0.4f});
    ai->waitingSpot = spot;
  }
  return ai;
}

// The hired cashier stands at checkout 1's work place, her reach covering
// the money pile behind her.
void BuildHiredCashier(SceneObject* content) {
  SceneObject* counter = FindBuilt("Checkout1");
  SceneObject* work = counter ? FindBelow(counter, "CashierWorkPlace") : nullptr;
  if (!work) {
    hb::Log::Warning("workers section: no CashierWorkPlace at Checkout1; the hired cashier stays home");
    return;
  }
  const Vec3 at = work->transform.position() + Vec3{0.75f, 0, 0.1f};
  SceneObject* root = MakeObject("HiredCashierHand", content);
  root->transform.SetPosition(at);
  // She faces the counter and the customers.
  root->transform.SetRotation(hb::Quat::Euler(0, 180, 0));
  root->markedAsBody = true;
  auto* anim = root->AddComponent<hb::Animator>();
  CharacterLook look = Look(0xEC407A, 0x37474F, 0xF2C9A0, 0x4E342E, 0.96f);
  SceneObject* model = BuildCharacterModel(root, look);
  if (SceneObject* head = FindBelow(model, "Head")) {
    using namespace hb::Meshes;
    // A hair bun and a white apron over the pink shirt.
    MakeObject("Bun", head)
        ->AddComponent<hb::MeshRenderer>(
            Merge({MeshPiece(Sphere(8), {0, 0.22f, -0.24f}, {0.26f, 0.26f, 0.26f}, 0x4E342E)}));
  }
  if (SceneObject* body = FindBelow(model, "Body")) {
    using namespace hb::Meshes;
    MakeObject("Apron", body)
        ->AddComponent<hb::MeshRenderer>(Merge({MeshPiece(Box(), {0, 0.0f, 0.2f}, {0.46f, 0.55f, 0.04f}, 0xFFFFFF)}));
  }
  // Her reach: the work place around her and the money pile behind her (+z
  // in the world; she is turned round).
  root->AddComponent<hb::BoxVolume>(Vec3{1.3f, 2.0f, 4.2f}, Vec3{0, 1.0f, -1.5f});
  hb::ParticleEffect* nap = BuildNap(root, 2.2f, false);
  SceneObject* spot = MakeObject("HiredCashierSpot", content);
  spot->transform.SetPosition(at);
  auto* np = root->AddComponent<NewPlayer>();
  np->cashier = counter->GetComponent<Cashier>();
  np->Custmer = root;
  np->ResetPosition = spot;
  np->sleep1 = nap;
  if (NapShow* show = nap->GetComponent<NapShow>()) show->animator = anim;
}

hb::Button* SlapButton(SceneObject* hud, const std::string& name, hb::Vec2 pos, Color face) {
  const hb::Vec2 size{360, 140};
  hb::Button* b = hb::ui::MakeButton(hud, name, {0.5f, 0}, pos, size, face, "SLAP", 64, hb::Fonts::Outlined());
  b->GetComponent<hb::Image>()->cornerRadius = size.y * 0.5f;
  if (SceneObject* l = b->object()->FindChild("Label")) Localise(l->GetComponent<hb::Text>(), TextId::kSlap, true);
  b->object()->SetActive(false);
  return b;
}

// Over the HUD's bottom bar, in an upright window and in a wide one alike:
// the bar moves between the two, and its wheel button stands 88 units over
// the bar's centre.
void PlaceOverBottomBar(SceneObject* hud, const UIManager& manager, hb::Button* button) {
  constexpr float kOverBar = 88 + 16 + 70;  // the wheel's top, a gap, half the button
  auto* layout = hud->GetComponent<HudLayout>();
  hb::SceneObject* bar = manager.BottomUI.get();
  hb::RectTransform* barRect = bar ? bar->GetComponent<hb::RectTransform>() : nullptr;
  hb::RectTransform* rect = button->object()->GetComponent<hb::RectTransform>();
  if (!layout || !barRect || !rect) {
    hb::Log::Warning("workers section: no bottom bar in the HUD's layout; the slap button keeps its place");
    return;
  }
  for (const HudLayout::Place& p : layout->places) {
    if (p.rect.get() != barRect) continue;
    const hb::Vec2 up{0, kOverBar};
    layout->places.push_back({hb::Ref<hb::RectTransform>(rect), p.portrait + up, p.landscape + up});
    rect->anchoredPosition = (layout->landscape() ? p.landscape : p.portrait) + up;
    return;
  }
  rect->anchoredPosition = barRect->anchoredPosition + hb::Vec2{0, kOverBar};
}

// A banner that slides down from above the top edge (it starts `y` over it).
SceneObject* SlideBanner(const std::string& name, float y, Color face, int32_t textId, const char* text) {
  hb::Canvas* canvas = hb::ui::MakeCanvas(name + "UI", 41);
  hb::Image* banner = hb::ui::MakeImage(canvas->object(), name, {0.5f, 1}, {0, y}, {760, 190}, face, {}, 44);
  banner->raycastTarget = false;
  hb::ui::MakeImage(banner->object(), "Edge", {0.5f, 0}, {0, 6}, {720, 8}, Color::Hex(0xFFFFFF, 0.35f), {}, 4)
      ->raycastTarget = false;
  hb::Text* t = hb::ui::MakeText(banner->object(), "Text", {0.5f, 0.5f}, {0, 0}, {720, 160}, text, 40,
                                 Color::Hex(0xFFF8EE), hb::Fonts::Outlined());
  if (textId >= 0) Localise(t, textId, true);
  banner->object()->SetActive(false);
  return banner->object();
}

void BuildHud(NewPlayer* cashier) {
  SceneObject* hud = FindBuilt("MainUI");
  UIManager* manager = hud ? hud->GetComponent<UIManager>() : nullptr;
  if (!manager) {
    hb::Log::Warning("workers section: no HUD (MainUI with UIManager); no slap buttons");
    return;
  }
  // Just above the bottom bar, below the player in the middle of the view.
  hb::Button* slap = SlapButton(hud, "SLAPButton", {0, 400}, Color::Hex(0xF57C00));
  PlaceOverBottomBar(hud, *manager, slap);
  slap->AddListener([] {
    hb::SceneObject* walker = hb::FindWithTag("Player");
    if (PlayerControl* pc = walker ? walker->GetComponent<PlayerControl>() : nullptr) pc->onbuttonclick();
  });
  manager->SLAPButton = slap->object();
  hb::Button* wake = SlapButton(hud, "cashierslap", {0, 400}, Color::Hex(0xE0457B));
  PlaceOverBottomBar(hud, *manager, wake);
  hb::Ref<NewPlayer> np(cashier);
  wake->AddListener([np] {
    if (np) np->doit();
  });
  manager->cashierslap = wake->object();
  if (cashier) cashier->stealingUI = SlideBanner("CashierNapBanner", 700, Color::Hex(0x6A4C93), TextId::kSleepHint, "");
  // Both end near the top, clear of the slap buttons; the one-time hint
  // above the cashier's banner, so both fit on her first nap.
  SceneObject* hint = SlideBanner("SleepHint", 920, Color::Hex(0x3D5A80), -1, "");
  // SleepManager writes its message into the panel's second child when it shows it.
  auto* sm = MakeObject("SleepManager")->AddComponent<SleepManager>();
  sm->targetToEnable = hint;
  sm->cashierMessageId = TextId::kCashierNapHint;
  sm->farmerMessageId = TextId::kFarmerNapHint;
}

// Hiring through an ad pad starts the worker's work and nap cycle once more:
// it is found on the hired object, its ancestors, or (here, where the worker
// stands inside the hired area) below it.
void StartHiredWorker(SceneObject* hired) {
  AIController* ai = nullptr;
  for (SceneObject* o = hired; o && !ai; o = o->parent()) ai = o->GetComponent<AIController>();
  if (!ai && hired) ai = hired->GetComponentInChildren<AIController>(true);
  if (ai) ai->getitstart();
}

}  // namespace

hb::SceneObject* BuildExtraFarmWorker(const std::string& tagFarm, hb::SceneObject* parent, hb::Vec3 at) {
  HirePlan plan = kHires[0];
  plan.tagFarm = tagFarm.c_str();
  return BuildWorker(plan, parent, at)->object();
}

void BuildWorkers() {
  hb::Engine& e = hb::Engine::Get();
  hb::ConstructionScope scope(e);
  const std::vector<AreaEntry>& adOrder = AdUnlockOrder();
  for (const HirePlan& plan : kHires) {
    SceneObject* entry = FindBuilt("Area_" + std::string(plan.entry));
    const AreaEntry* row = nullptr;
    for (const AreaEntry& a : adOrder)
      if (a.name == plan.entry) row = &a;
    if (!entry || !entry->child(0) || !row) {
      hb::Log::Warning(std::string("workers section: no entry ") + plan.entry + "; that hand is not hired here");
      continue;
    }
    // In front of the hut, beside its pad.
    BuildWorker(plan, entry->child(0), row->ownAt + Vec3{1.7f, kGroundY, 1.6f});
  }
  NewPlayer* cashier = nullptr;
  if (SceneObject* entry = FindBuilt("Area_HiredCashier"); entry && entry->child(0)) {
    BuildHiredCashier(entry->child(0));
    if (SceneObject* c = FindBelow(entry->child(0), "HiredCashierHand")) cashier = c->GetComponent<NewPlayer>();
  } else {
    hb::Log::Warning("workers section: no HiredCashier entry; no hired cashier");
  }
  BuildHud(cashier);
  Unlock::startWorker = StartHiredWorker;
}

}  // namespace world
