// The workplace events of the gameplay scene: the delivery car parked beside
// the shop path, the place its leftover goods are sold off, and the zombie
// behind the shop with the button logic that puts it to sleep.
#include "world/EventsSection.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/core/GameManager.h"
#include "game/events/Slap.h"
#include "game/events/ZombieManager.h"
#include "game/goods/Cart.h"
#include "game/npc/AIController.h"
#include "game/player/CarAnimation.h"
#include "game/player/PlayerControl.h"
#include "game/player/TapKetHang.h"
#include "game/rewards/SpinTransform.h"
#include "game/ui/HudLayout.h"
#include "game/ui/UIManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Joystick.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuild.h"
#include "world/BuildHelpers.h"
#include "world/Environment.h"
#include "world/GoodsCatalog.h"
#include "world/PlayerModel.h"
#include "world/Sections.h"
#include "world/Synth.h"
#include "world/Texts.h"

namespace world {
namespace {

constexpr int32_t kSleepTextId = 100;  // "Zzz"

using hb::Color;
using hb::Vec3;
using hb::Meshes::Piece;

// The truck's looks are built in tenths and scaled up by ten, so that the
// exhaust sits where CarAnimation puts it (0.15 behind the middle, in its
// own units) and a bounce of `scaleAmount` stays small.
constexpr float kTruckScale = 10.0f;
constexpr int kCarSlots = 80;
// The load bed: 4 across, 5 deep, 4 layers, bottom layer first.
constexpr int kBedColumns = 4, kBedRows = 5;

// ---- the truck -----------------------------------------------------------------

hb::MeshPtr TruckBodyMesh() {
  using namespace hb::Meshes;
  const uint32_t paint = 0xE8553F, trim = 0xFFF1DC, glass = 0x9FD8F2, dark = 0x3A3F4A;
  std::vector<Piece> p{
      // Chassis and the front bumper, rear bumper.
      MeshPiece(BevelBox(0.08f), {0, 0.55f, 0}, {1.8f, 0.3f, 3.7f}, dark),
      MeshPiece(BevelBox(0.1f), {0, 0.55f, 1.9f}, {1.9f, 0.25f, 0.15f}, 0xB8B4AC),
      MeshPiece(BevelBox(0.1f), {0, 0.55f, -1.9f}, {1.9f, 0.25f, 0.15f}, 0xB8B4AC),
      // Hood and the cab.
      MeshPiece(BevelBox(0.15f), {0, 0.95f, 1.35f}, {1.8f, 0.55f, 1.0f}, paint),
      MeshPiece(BevelBox(0.15f), {0, 1.3f, 0.45f}, {1.8f, 1.25f, 1.1f}, paint),
      MeshPiece(BevelBox(0.1f), {0, 1.96f, 0.42f}, {1.7f, 0.1f, 1.0f}, trim),  // roof
      // Windscreen, side windows, back window.
      MeshPiece(Box(), {0, 1.55f, 1.0f}, {1.55f, 0.55f, 0.04f}, glass, {-12, 0, 0}),
      MeshPiece(Box(), {0.905f, 1.55f, 0.45f}, {0.02f, 0.5f, 0.75f}, glass),
      MeshPiece(Box(), {-0.905f, 1.55f, 0.45f}, {0.02f, 0.5f, 0.75f}, glass),
      MeshPiece(Box(), {0, 1.55f, -0.105f}, {1.4f, 0.4f, 0.02f}, glass),
      // Headlights, grille, tail lights.
      MeshPiece(Box(), {0.6f, 0.98f, 1.86f}, {0.32f, 0.18f, 0.04f}, 0xFFE98A),
      MeshPiece(Box(), {-0.6f, 0.98f, 1.86f}, {0.32f, 0.18f, 0.04f}, 0xFFE98A),
      MeshPiece(Box(), {0, 0.95f, 1.86f}, {0.6f, 0.22f, 0.03f}, dark),
      MeshPiece(Box(), {0.75f, 0.8f, -1.86f}, {0.2f, 0.16f, 0.03f}, 0xD32F2F),
      MeshPiece(Box(), {-0.75f, 0.8f, -1.86f}, {0.2f, 0.16f, 0.03f}, 0xD32F2F),
      // A cream stripe along the doors.
      MeshPiece(Box(), {0.905f, 1.0f, 0.45f}, {0.02f, 0.12f, 1.05f}, trim),
      MeshPiece(Box(), {-0.905f, 1.0f, 0.45f}, {0.02f, 0.12f, 1.05f}, trim),
  };
  return Merge(p);
}

hb::MeshPtr TruckBedMesh() {
  using namespace hb::Meshes;
  const uint32_t paint = 0xE8553F, wood = 0xC9A26B, trim = 0xFFF1DC;
  std::vector<Piece> p{
      MeshPiece(Box(), {0, 0.75f, -1.0f}, {1.8f, 0.1f, 1.8f}, wood),  // floor
      MeshPiece(BevelBox(0.05f), {0.86f, 0.98f, -1.0f}, {0.1f, 0.45f, 1.8f}, paint),
      MeshPiece(BevelBox(0.05f), {-0.86f, 0.98f, -1.0f}, {0.1f, 0.45f, 1.8f}, paint),
      MeshPiece(BevelBox(0.05f), {0, 0.98f, -1.87f}, {1.8f, 0.45f, 0.1f}, paint),  // tailgate
      MeshPiece(Box(), {0.86f, 1.22f, -1.0f}, {0.12f, 0.04f, 1.8f}, trim),
      MeshPiece(Box(), {-0.86f, 1.22f, -1.0f}, {0.12f, 0.04f, 1.8f}, trim),
      MeshPiece(Box(), {0, 1.22f, -1.87f}, {1.8f, 0.04f, 0.12f}, trim),
  };
  return Merge(p);
}

// Two wheels on one axle (its object spins about x).
hb::MeshPtr AxleMesh() {
  using namespace hb::Meshes;
  std::vector<Piece> p;
  for (float x : {0.88f, -0.88f}) {
    p.push_back(MeshPiece(Cylinder(12), {x, 0, 0}, {0.84f, 0.3f, 0.84f}, 0x2B2B30, {0, 0, 90}));
    p.push_back(
        MeshPiece(Cylinder(8), {x + (x > 0 ? 0.16f : -0.16f), 0, 0}, {0.42f, 0.04f, 0.42f}, 0xE8E4DA, {0, 0, 90}));
    // A spoke, so the turning shows.
    p.push_back(MeshPiece(Box(), {x + (x > 0 ? 0.17f : -0.17f), 0, 0}, {0.03f, 0.62f, 0.1f}, 0x8D8A85));
  }
  return Merge(p);
}

hb::SceneObject* Tenth(const std::string& name, hb::SceneObject* parent, Vec3 worldOffset) {
  hb::SceneObject* o = MakeObject(name, parent);
  o->transform.localScale = Vec3::One() * (1.0f / kTruckScale);
  o->transform.localPosition = worldOffset / kTruckScale;
  return o;
}

hb::Template ExhaustPuff() {
  static hb::Template t("ExhaustPuff", [](hb::SceneObject& root) {
    auto* fx = root.AddComponent<hb::ParticleEffect>();
    fx->loop = false;
    fx->duration = 0.05f;
    fx->burst = 2;
    fx->rate = 0;
    fx->lifetime = 0.7f;
    fx->speed = 0.6f;
    fx->spread = 0.3f;
    fx->gravity = -0.8f;  // drifts up
    fx->startSize = 0.35f;
    fx->endSize = 0.7f;
    fx->startColor = Color{0.93f, 0.93f, 0.95f, 0.8f};
    fx->endColor = Color{0.85f, 0.86f, 0.9f, 0};
    fx->playOnEnable = true;
  });
  return t;
}

// The engine's low burble (loops) and the horn's two-tone toot, made when
// first played (or the toot's length first asked).
hb::ClipPtr EngineLoop() {
  using namespace synth;
  static hb::ClipPtr clip = DeferredClip("CarEngine", [] {
    Samples s = Silence(1.0f);
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = double(i) / kRate;
      // 30 firing pulses a second (a whole number in the loop, so it has no seam).
      s[i] = 0.5f * Osc(Wave::Saw, t * 60) * (0.6f + 0.4f * Osc(Wave::Sine, t * 30));
    }
    LowPass(s, 420);
    Normalize(s, 0.5f);
    return s;
  });
  return clip;
}

hb::ClipPtr HornToot() {
  using namespace synth;
  static hb::ClipPtr clip = DeferredClip("CarHorn", [] {
    Samples s = Silence(0.55f);
    Envelope env{0.01f, 0.2f, 0.8f, 0.05f, false};
    for (float start : {0.0f, 0.28f}) {
      AddTone(s, Tone{start, 0.24f, 392, 392, Wave::Square, env, 0.25f});
      AddTone(s, Tone{start, 0.24f, 494, 494, Wave::Square, env, 0.2f});
    }
    LowPass(s, 2400);
    Normalize(s, 0.6f);
    Declick(s);
    return s;
  });
  return clip;
}

// The fuel gauge, hidden while parked. It joins the HUD's row along the top,
// over no world: in a wide window the free stretch between the money counter
// and the round buttons, upright the one between the experience bar and the
// round buttons down the right edge (narrower: the gauge is made to fit it).
void BuildFuelGauge(CarAnimation* looks) {
  const hb::Vec2 kWide = WideHudRowGap(), kUpright = UprightHudRowGap();
  const float width = std::min(420.0f, UprightHudRowRoom() - 40), height = 70;
  hb::Canvas* canvas = hb::ui::MakeCanvas("CarGaugeCanvas", 9);
  hb::SceneObject* c = canvas->object();
  auto* gauge = hb::ui::MakeImage(c, "FuelGauge", {0.5f, 1}, kWide, {width, height}, Color{0.12f, 0.16f, 0.22f, 0.72f},
                                  {}, height / 2);
  gauge->raycastTarget = false;
  if (HudLayout* layout = hb::FindFirst<HudLayout>(true)) {
    auto* rect = gauge->object()->GetComponent<hb::RectTransform>();
    layout->places.push_back({hb::Ref<hb::RectTransform>(rect), kUpright, kWide});
    rect->anchoredPosition = layout->landscape() ? kWide : kUpright;
  } else {
    hb::Log::Warning("events section: no HUD layout; the fuel gauge keeps its wide-window place");
  }
  hb::SceneObject* g = gauge->object();
  // The time on the left, the fill from just past it to the right end.
  constexpr float kTimeLeft = 8, kTimeWidth = 110, kFillGap = 10, kFillEnd = 24;
  const float fillWidth = width - kTimeLeft - kTimeWidth - kFillGap - kFillEnd;
  auto* fill = hb::ui::MakeImage(g, "Fill", {0, 0.5f}, {kTimeLeft + kTimeWidth + kFillGap + fillWidth / 2, 0},
                                 {fillWidth, 30}, Color::Hex(0xFFB23F), {}, 15);
  fill->fillMethod = hb::ImageFill::Horizontal;
  fill->raycastTarget = false;
  // The fill's parent is the gauge: CarAnimation shows it while there is fuel.
  auto* label = hb::ui::MakeText(g, "FuelTime", {0, 0.5f}, {kTimeLeft + kTimeWidth / 2, 0}, {kTimeWidth, 60}, "03:00",
                                 34, Color::Hex(0xFFF8EE), hb::Fonts::Outlined());
  looks->fuelImage = fill;
  looks->fuelText = label;
  g->SetActive(false);
}

hb::SceneObject* BuildCar() {
  hb::SceneObject* car = MakeObject("PlayerWithCar");
  car->transform.SetPosition(kCarParking);
  car->transform.SetRotation(hb::Quat::Euler(0, kCarParkingYaw, 0));
  auto* mover = car->AddComponent<hb::CharacterMover>();
  mover->radius = 0.9f;
  car->AddComponent<hb::CapsuleVolume>(1.2f, 2.0f, Vec3{0, 1.0f, 0});
  car->markedAsBody = true;

  hb::SceneObject* truck = MakeObject("Truck", car);  // first child: the looks
  truck->transform.localScale = Vec3::One() * kTruckScale;
  hb::SceneObject* body = Tenth("TruckBody", truck, {});
  body->AddComponent<hb::MeshRenderer>(TruckBodyMesh());
  // The driver sits in the cab (first child of the body: three levels down).
  hb::SceneObject* driverSeat = MakeObject("Driver", body);
  driverSeat->transform.localPosition = {0.42f, 0.5f, 0.4f};
  driverSeat->transform.localScale = Vec3::One() * 0.74f;
  BuildCharacterModel(driverSeat, PlayerLook());
  driverSeat->SetActive(false);
  hb::SceneObject* seat = MakeObject("Seat", body);
  seat->transform.localPosition = {0.42f, 1.2f, 0.4f};

  hb::SceneObject* bed = Tenth("TruckCart", truck, {});
  bed->AddComponent<hb::MeshRenderer>(TruckBedMesh());
  hb::SceneObject* holder = MakeObject("CarStack", bed);
  holder->transform.localPosition = {0, 0.82f, -1.0f};
  auto* cart = car->AddComponent<Cart>();
  for (int i = 0; i < kCarSlots; ++i) {
    const int layer = i / (kBedColumns * kBedRows), k = i % (kBedColumns * kBedRows);
    hb::SceneObject* slot = MakeObject("CarPos" + std::to_string(i), holder);
    slot->transform.localPosition = {-0.6f + 0.4f * float(k % kBedColumns), kItemStackStep * float(layer),
                                     -0.66f + 0.33f * float(k / kBedColumns)};
    cart->CartPos.emplace_back(slot);
  }

  auto* front = Tenth("FrontWheels", truck, {0, 0.42f, 1.25f});
  front->AddComponent<hb::MeshRenderer>(AxleMesh());
  auto* rear = Tenth("RearWheels", truck, {0, 0.42f, -1.2f});
  rear->AddComponent<hb::MeshRenderer>(AxleMesh());

  auto* pc = car->AddComponent<PlayerControl>();
  pc->car = true;
  pc->speed = kCarSpeed;
  pc->rotationSpeed = 240;
  pc->_characterController = mover;
  pc->_joystick = hb::Engine::Get().FindFirst<hb::Joystick>(true);
  pc->cart = cart;
  pc->driver = driverSeat;
  pc->SetEnabled(false);

  auto* looks = truck->AddComponent<CarAnimation>();
  looks->truckBody = body;
  looks->truckCart = bed;
  looks->scaleAmount = 0.012f;  // 0.12 units up and down
  looks->duration = 0.3f;
  looks->trailEffect = ExhaustPuff();
  for (auto [axle, field] : {std::pair{front, &looks->wheel1}, std::pair{rear, &looks->wheel2}}) {
    auto* spin = axle->AddComponent<SpinTransform>();
    spin->v3 = {1, 0, 0};
    spin->rotationSpeed = 540;
    spin->SetEnabled(false);
    *field = spin;
  }
  hb::SceneObject* sounds = MakeObject("CarSounds", car);
  hb::SceneObject* eng = MakeObject("Engine", sounds);
  auto* engine = eng->AddComponent<hb::AudioSource>();
  engine->clip = EngineLoop();
  engine->loop = true;
  engine->volume = 0;
  engine->playOnEnable = true;
  looks->engineSound = engine;
  auto* horn = MakeObject("Horn", sounds)->AddComponent<hb::AudioSource>();
  horn->clip = HornToot();
  looks->bimbimSound = horn;
  BuildFuelGauge(looks);

  // The walking player boards through its seat and hands its stack to the car's.
  if (hb::SceneObject* player = FindBuilt("Player")) {
    pc->mainPlayer = player;
    if (auto* walker = player->GetComponent<PlayerControl>()) {
      walker->seat = seat;
      walker->carCart = cart;
    }
  } else {
    hb::Log::Warning("events section: no Player; the car cannot be boarded");
  }
  MakeObject("TapKetHang")->AddComponent<TapKetHang>();
  return car;
}

// ---- the zombie -------------------------------------------------------------------

CharacterLook ZombieLook() {
  CharacterLook l;
  l.skin = Color::Hex(0x9CCB7A);
  l.shirt = Color::Hex(0x7E6B8F);
  l.pants = Color::Hex(0x4A4E5A);
  l.hair = Color::Hex(0x3B3B2E);
  l.shoes = Color::Hex(0x2E2A26);
  l.cap = false;
  return l;
}

hb::MeshPtr CoinMesh() {
  using namespace hb::Meshes;
  static hb::MeshPtr m = Merge({
      MeshPiece(Cylinder(14), {0, 0.22f, 0}, {0.4f, 0.07f, 0.4f}, 0xF5C518, {90, 0, 0}),
      MeshPiece(Cylinder(10), {0, 0.22f, 0.0f}, {0.26f, 0.08f, 0.26f}, 0xFFE066, {90, 0, 0}),
  });
  return m;
}

hb::Template CoinTemplate() {
  static hb::Template t("ZombieCoin", [](hb::SceneObject& root) {
    root.AddComponent<hb::MeshRenderer>(CoinMesh())->castShadows = false;
  });
  return t;
}

void BuildZombie() {
  hb::SceneObject* z = MakeObject("Zombie");
  z->transform.SetPosition(kZombiePos);
  z->transform.SetRotation(hb::Quat::Euler(0, kZombieYaw, 0));
  z->SetTag("Zombie");
  // Its zone: the player standing here is offered the button.
  z->AddComponent<hb::BoxVolume>(Vec3{4.5f, 2.0f, 4.5f}, Vec3{0, 1.0f, 0});
  z->AddComponent<hb::Animator>();
  hb::SceneObject* model = BuildCharacterModel(z, ZombieLook());
  model->AddComponent<ZombieShamble>();
  // Rags: a torn hem and a patch.
  if (hb::SceneObject* body = model->FindChild("Body")) {
    using namespace hb::Meshes;
    MakeObject("Rags", body)
        ->AddComponent<hb::MeshRenderer>(Merge({
            MeshPiece(Box(), {0.18f, -0.06f, 0.19f}, {0.16f, 0.1f, 0.02f}, 0x5E4E6E, {0, 0, 20}),
            MeshPiece(Box(), {-0.14f, 0.4f, 0.195f}, {0.14f, 0.12f, 0.02f}, 0xB39DDB),
        }));
  }
  // The sleep: a soft stream of bubbles and a "Zzz" above the head.
  hb::SceneObject* zzzObject = MakeObject("zzz", z);
  zzzObject->transform.localPosition = {0.2f, 2.3f, 0};
  auto* zzz = zzzObject->AddComponent<hb::ParticleEffect>();
  zzz->rate = 2.5f;
  zzz->lifetime = 2.0f;
  zzz->speed = 0.5f;
  zzz->spread = 0.15f;
  zzz->gravity = -0.2f;
  zzz->startSize = 0.18f;
  zzz->endSize = 0.4f;
  zzz->startColor = Color{0.85f, 0.92f, 1.0f, 0.9f};
  zzz->endColor = Color{0.85f, 0.92f, 1.0f, 0};
  hb::SceneObject* label = MakeObject("SleepText", z);
  label->transform.localPosition = {0.45f, 2.65f, 0};
  auto* text = label->AddComponent<hb::WorldText>();
  text->text = SceneText(kSleepTextId);
  text->worldHeight = 0.7f;
  text->color = Color::Hex(0xBFE3FF);
  text->font = hb::Fonts::Outlined();
  Localise(text, kSleepTextId, true);
  label->SetActive(false);
  auto* shamble = model->GetComponent<ZombieShamble>();
  shamble->sleepText = label;

  auto* zm = z->AddComponent<ZombieManager>();
  zm->zzz = zzz;
  zm->moneyTemplate = CoinTemplate();
  zm->moveDuration = 0.5f;
  MakeObject("Slap")->AddComponent<Slap>();
  z->SetActive(false);
  MakeObject("ZombieArrival")->AddComponent<ZombieArrival>()->zombie = z;
}

// ---- the HUD's event buttons ----------------------------------------------------------

hb::Button* PillButton(hb::SceneObject* parent, const std::string& name, hb::Vec2 anchor, hb::Vec2 pos, hb::Vec2 size,
                       Color face, int32_t textId, const std::string& label, float fontSize) {
  hb::Button* b = hb::ui::MakeButton(parent, name, anchor, pos, size, face, label, fontSize, hb::Fonts::Outlined());
  b->GetComponent<hb::Image>()->cornerRadius = size.y * 0.5f;
  PressFeedback(b);
  if (hb::SceneObject* l = b->object()->FindChild("Label")) Localise(l->GetComponent<hb::Text>(), textId, true);
  return b;
}

// The car offer (CarUI): what the car does, Drive and a close button. Drive
// boards through the walking player's GetCar with the car's volume.
void BuildCarOffer(hb::SceneObject* hud, UIManager* manager, hb::SceneObject* car) {
  auto* panel =
      hb::ui::MakeImage(hud, "CarUI", {0.5f, 0}, {0, 470}, {780, 300}, Color{0.12f, 0.16f, 0.22f, 0.86f}, {}, 40);
  hb::SceneObject* p = panel->object();
  hb::Text* title = hb::ui::MakeText(p, "Title", {0.5f, 1}, {0, -56}, {700, 76}, "Delivery car", 60,
                                     Color::Hex(0xFFD447), hb::Fonts::Outlined());
  Localise(title, TextId::kDeliveryCar, true);
  hb::Text* body = hb::ui::MakeText(p, "Offer", {0.5f, 1}, {0, -126}, {700, 56}, "Carry much more for 3 minutes!", 40,
                                    Color::Hex(0xFFF8EE), hb::Fonts::Plain());
  Localise(body, TextId::kCarOffer, false);
  hb::Button* drive =
      PillButton(p, "Drive", {0.5f, 0}, {0, 72}, {360, 100}, Color::Hex(0x5CC45A), TextId::kDrive, "Drive", 54);
  hb::Button* close = hb::ui::MakeButton(p, "Close", {1, 1}, {-40, -40}, {64, 64}, Color::Hex(0xE04B3A), "X", 40,
                                         hb::Fonts::Outlined());
  close->GetComponent<hb::Image>()->cornerRadius = 32;
  PressFeedback(close);
  hb::Ref<hb::SceneObject> offer(p);
  hb::Ref<hb::TriggerVolume> carVolume(car->GetComponent<hb::TriggerVolume>());
  drive->AddListener([offer, carVolume] {
    if (offer) offer->SetActive(false);
    hb::SceneObject* walker = hb::FindWithTag("Player");
    PlayerControl* pc = walker ? walker->GetComponent<PlayerControl>() : nullptr;
    if (pc && !pc->car && carVolume) pc->GetCar(carVolume.get());
  });
  close->AddListener([offer] {
    if (offer) offer->SetActive(false);
  });
  p->SetActive(false);
  manager->CarUI = p;
}

// The zombie button: shown by the player's contact with the zombie's zone.
void BuildZombieButton(hb::SceneObject* hud, UIManager* manager) {
  hb::Button* b = PillButton(hud, "ZombieButton", {0.5f, 0}, {0, 420}, {620, 130}, Color::Hex(0x8E6CDB),
                             TextId::kZombieSleep, "Put the zombie to sleep", 48);
  hb::Ref<UIManager> ui(manager);
  b->AddListener([ui] {
    if (ui) ui->pressedzombie();
  });
  b->object()->SetActive(false);
  manager->ZombieButton = b->object();
}

void BuildEventHud(hb::SceneObject* car) {
  hb::SceneObject* hud = FindBuilt("MainUI");
  UIManager* manager = hud ? hud->GetComponent<UIManager>() : nullptr;
  if (!manager) {
    hb::Log::Warning("events section: no HUD (MainUI with UIManager); the car offer and the zombie button are missing");
    return;
  }
  BuildCarOffer(hud, manager, car);
  BuildZombieButton(hud, manager);
  // The first theft shows the HUD's banner.
  AIController::onFirstTheft = [] {
    if (UIManager* ui = UIManager::instance.get()) ui->HandleStealingUI();
  };
}

}  // namespace

// ---- ZombieShamble ------------------------------------------------------------------

void ZombieShamble::Start() {
  for (hb::SceneObject* o = object(); o; o = o->parent())
    if (auto* a = o->GetComponent<hb::Animator>()) {
      animator_ = a;
      break;
    }
  baseYaw_ = transform().localEulerAngles().y;
}

void ZombieShamble::Update() {
  hb::Animator* a = animator_.get();
  if (!a) return;
  time_ += hb::Time::deltaTime();
  const bool asleep = a->GetBool("Sleep");
  // The character's motion slumps on "Sleeping" and holds the arms out on "Carry".
  a->SetBool("Sleeping", asleep);
  a->SetBool("Carry", !asleep);
  // Awake it sways and drags its feet in place: a slow, uneven step.
  const float step = 0.9f + 0.6f * std::sin(time_ * 1.3f);
  a->SetFloat("Speed", asleep ? 0.0f : step);
  const float sway = asleep ? 0.0f : 9.0f * std::sin(time_ * 1.7f);
  transform().localRotation = hb::Quat::Euler(0, baseYaw_ + sway, asleep ? 0.0f : 4.0f * std::sin(time_ * 2.3f));
  if (hb::SceneObject* t = sleepText.get(); t && t->activeSelf() != asleep) t->SetActive(asleep);
}

void ZombieArrival::Update() {
  GameManager* gm = GameManager::instance.get();
  hb::SceneObject* z = zombie.get();
  if (!gm || !z || gm->level < level) return;
  z->SetActive(true);
  hb::Log::Info("A zombie shambles in behind the shop");
  SetEnabled(false);
}

void BuildEvents() {
  hb::Engine& e = hb::Engine::Get();
  hb::ConstructionScope scope(e);
  hb::SceneObject* car = BuildCar();
  BuildZombie();
  BuildEventHud(car);
}

}  // namespace world
