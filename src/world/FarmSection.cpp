// The farm of the gameplay scene, built from the table in FarmLayout.h: fields
// of four plots, pens with their animals, factories with a drop table, and one
// pile per product beside the place that first makes it. Everything of a place
// hangs under its root object, so the unlock order can open it as a whole.
#include <string>
#include <vector>

#include "game/farm/AnimationEvents.h"
#include "game/farm/CattleAI.h"
#include "game/farm/FarmSlot.h"
#include "game/farm/PlantPhysic.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Stack.h"
#include "game/ui/UIManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/anim/SwayEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshRenderer.h"
#include "world/BuildHelpers.h"
#include "world/FarmLayout.h"
#include "world/FarmModels.h"
#include "world/FarmSounds.h"
#include "world/GoodsCatalog.h"
#include "world/GoodsLayout.h"
#include "world/Sections.h"
#include "world/Sprites.h"

namespace world {
namespace {

using hb::SceneObject;
using hb::Vec3;

constexpr float kPlotSize = 2.3f, kPlotGap = 0.35f;
constexpr float kPenSize = 7.0f, kPenGate = 2.2f;
// The place's first child: the progress ring hangs 5 above it, so it sits
// this far below the ground to put the ring just over a worker's head.
constexpr float kRingAnchorY = -2.4f;

SceneObject* Child(const std::string& name, SceneObject* parent, Vec3 at = {}) {
  SceneObject* o = MakeObject(name, parent);
  o->transform.localPosition = at;
  return o;
}

// Handed over hidden: the icon is switched off here, and the slot that receives it holds the
// reference for showing it.
SceneObject* Icon(const std::string& name, SceneObject* parent, const std::string& sprite, float height,
                  float size = 1.0f) {
  SceneObject* o = Child(name, parent, {0, height, 0});
  auto* b = o->AddComponent<hb::Billboard>();
  b->sprite = sprite;
  b->size = size;
  o->SetActive(false);
  return o;
}

// Blocks navigation only and draws nothing. The default centre suits a box 2 high standing on the
// ground; lower ones pass their own, such as 0.5 for a height of 1.
void Obstacle(SceneObject* o, Vec3 size, Vec3 center = {0, 1, 0}) {
  auto* ob = o->AddComponent<hb::NavObstacle>();
  ob->size = size;
  ob->center = center;
}

// The fields common to every kind of place.
FarmSlot* AddSlot(SceneObject* o, const FarmPlace& plan, Stack* pile) {
  auto* f = o->AddComponent<FarmSlot>();
  f->plantTime = plan.plantTime;
  f->growTime = plan.growTime;
  f->harvestTime = plan.harvestTime;
  f->feedMax = plan.feedMax;
  // A material of 0 means the place needs none, and the slot's list is then left as it was.
  if (plan.material) f->materialsNeeded = {plan.material};
  f->stack = pile;
  // A product missing from the catalogue leaves goodsTemplate unset rather than failing.
  if (const Goods* g = GoodsById(plan.product)) f->goodsTemplate = g->itemTemplate;
  f->quantity = plan.modelsPerUnit;
  return f;
}

void BuildField(SceneObject* root, const FarmPlace& plan, Stack* pile) {
  const Vec3 bed{-1.6f, 0, 0};
  // Two plots and the gap between them come to 4.95; the border adds 0.5, which leaves 0.25 of
  // ground on each side.
  const float span = kPlotSize * 2 + kPlotGap;
  SceneObject* border = Child("FieldBorder", root, bed);
  border->AddComponent<hb::MeshRenderer>(FieldBorderMesh(span + 0.5f, span + 0.5f));
  // Distance of a plot's centre from the middle of the bed, 1.325. A plot then begins 0.175 from
  // the middle, so two neighbours are 0.35 apart.
  const float off = (kPlotSize + kPlotGap) * 0.5f;
  const bool fruit = FruitMesh(plan.product) != nullptr;
  Vec3 spots[4];
  const int nFruit = FruitSpots(plan.product, spots);
  for (int i = 0; i < plan.units; ++i) {
    // Index 0 to 3 gives (-,-), (+,-), (-,+), (+,+) in x and z. The grid holds four plots: index 4
    // would land on the place of index 2. The crops below use the same pattern and have the same
    // limit.
    const Vec3 at = bed + Vec3{i % 2 ? off : -off, 0, i / 2 ? off : -off};
    SceneObject* plot = Child(std::string(plan.root) + "Plot" + std::to_string(i), root, at);
    plot->SetTag("Farm");
    plot->AddComponent<hb::BoxVolume>(Vec3{kPlotSize, 2.0f, kPlotSize}, Vec3{0, 1.0f, 0});
    // Created ahead of every other child because the ring goes by the first one. Hanging 5 above
    // it, the ring ends up 2.6 over the plot.
    Child("RingAnchor", plot, {0, kRingAnchorY, 0});
    Child("Bed", plot)->AddComponent<hb::MeshRenderer>(PlotBedMesh(kPlotSize));
    FarmSlot* f = AddSlot(plot, plan, pile);
    f->isFarm = true;
    f->noFruit = !fruit;
    for (int c = 0; c < plan.modelsPerUnit; ++c) {
      SceneObject* crop = Child("Crop", plot, {c % 2 ? 0.55f : -0.55f, 0.18f, c / 2 ? 0.55f : -0.55f});
      // The turn and the sway go on this inner object, so the outer Crop, which the slot switches
      // and holds in its product list, keeps a plain transform.
      SceneObject* plant = Child("Plant", crop);
      // Turns each plant by another 37° so that neighbours of the same mesh don't look alike.
      plant->transform.localRotation = hb::Quat::Euler(0, 37.0f * float(c + i), 0);
      plant->AddComponent<hb::MeshRenderer>(CropMesh(plan.product));
      auto* sway = plant->AddComponent<hb::SwayEffect>();
      plant->AddComponent<PlantPhysic>()->bonesStimulator = sway;
      for (int k = 0; k < nFruit && fruit; ++k) {
        SceneObject* fr = Child("Fruit", plant, spots[k]);
        fr->AddComponent<hb::MeshRenderer>(FruitMesh(plan.product));
        // One flat list for the whole plot, in crop order: with corn's two cobs, crop c owns
        // entries 2c and 2c + 1.
        f->fruits.emplace_back(fr);
      }
      crop->SetActive(false);  // an empty plot shows bare soil until planted
      f->products.emplace_back(crop);
    }
    f->AIWorkingSpot = Child("AIWorkingSpot", plot);
    // Fields show a hand here, where pens and factories show the sprite of the material they wait
    // for.
    f->need = Icon("NeedIcon", plot, "hand", 1.6f, 0.8f);
    f->harvstMeIcon = Icon("HarvestIcon", plot, ProductSprite(plan.product), 2.2f, 0.9f);
  }
}

void BuildPen(SceneObject* root, const FarmPlace& plan, Stack* pile) {
  const bool cow = std::string(plan.animal ? plan.animal : "") == "Cow";
  const Vec3 centre{-1.3f, 0, 0};
  SceneObject* fence = Child("PenFence", root, centre);
  fence->AddComponent<hb::MeshRenderer>(PenFenceMesh(kPenSize, kPenSize, kPenGate));
  const float h = kPenSize * 0.5f;
  // Walkers are stopped by these boxes and not by the fence mesh, so they have to follow its
  // outline, including the gate.
  Obstacle(Child("FenceBack", fence, {0, 0, -h}), {kPenSize, 2, 0.3f});
  Obstacle(Child("FenceLeft", fence, {-h, 0, 0}), {0.3f, 2, kPenSize});
  Obstacle(Child("FenceRight", fence, {h, 0, 0}), {0.3f, 2, kPenSize});
  // Length of fence on either side of the gate: (7 - 2.2) / 2 = 2.4. The two pieces are centred at
  // -2.3 and 2.3, which leaves -1.1 to 1.1 open.
  const float part = (kPenSize - kPenGate) * 0.5f;
  Obstacle(Child("FenceFrontA", fence, {-h + part * 0.5f, 0, h}), {part, 2, 0.3f});
  Obstacle(Child("FenceFrontB", fence, {h - part * 0.5f, 0, h}), {part, 2, 0.3f});
  // Common target of all the animals in the pen, set 0.4 back from the centre, away from the gate.
  SceneObject* middle = Child("PenCentre", root, centre + Vec3{0, 0, -0.4f});

  SceneObject* trough = Child("Trough", root, centre + Vec3{0, 0, -h + 0.8f});
  trough->AddComponent<hb::MeshRenderer>(TroughMesh());
  Obstacle(trough, {1.6f, 1, 0.6f}, {0, 0.5f, 0});
  // One store of material for the pen: each animal's slot below points to this same MatPlace.
  auto* mp = trough->AddComponent<MatPlace>();
  for (int s = 0; s < 3; ++s)
    mp->pos.emplace_back(Child("pos" + std::to_string(s), trough, {-0.45f + 0.45f * float(s), 0.42f, 0}));

  for (int i = 0; i < plan.units; ++i) {
    // Spreads the animals evenly from -1.6 to 1.6, so three stand at -1.6, 0 and 1.6. The max
    // avoids a division by zero for a single animal, which stands at -1.6.
    const float x = -1.6f + 3.2f * float(i) / float(std::max(1, plan.units - 1));
    SceneObject* a =
        Child(std::string(plan.animal) + std::to_string(i), root, centre + Vec3{x, 0, 0.6f * float(i % 2)});
    a->SetTag("Farm2");
    // Shifted for the animal's size: the ring hangs 3.2 above the ground for a cow and 2.0 for a
    // hen. It must come before the model to stay the first child.
    Child("RingAnchor", a, {0, kRingAnchorY + (cow ? 0.6f : -0.6f), 0});
    BuildAnimalModel(a, cow);
    a->AddComponent<hb::SphereVolume>(cow ? 1.3f : 0.9f, Vec3{0, 0.5f, 0});
    auto* agent = a->AddComponent<hb::NavAgent>();
    agent->radius = cow ? 0.55f : 0.3f;
    agent->height = cow ? 1.6f : 0.7f;
    agent->angularSpeed = 240;
    // AnimalMotion, further down in the model, finds this Animator by searching its parents, and
    // CattleAI gets the same one.
    auto* anim = a->AddComponent<hb::Animator>();
    auto* voice = a->AddComponent<hb::AudioSource>();
    voice->clip = cow ? MooClip() : CluckClip();
    FarmSlot* f = AddSlot(a, plan, pile);
    f->isCattle = true;
    f->matPlace = mp;
    for (int k = 0; k < plan.modelsPerUnit; ++k) {
      // The produce waits beside the animal: eggs behind a hen, milk by a cow's side.
      const Vec3 at = cow ? Vec3{0.75f, 0, -0.35f + 0.7f * float(k)} : Vec3{-0.14f + 0.28f * float(k), 0, -0.5f};
      // Being a child of the animal, the produce moves with it wherever it wanders. It stays
      // hidden until the slot shows it.
      SceneObject* m = Child(cow ? "Milk" : "Egg", a, at);
      AddGoodsItemRenderer(*m, plan.product);
      m->SetActive(false);
      f->products.emplace_back(m);
    }
    // A spot in front of the animal's nose that travels with it, further out for the larger cow.
    f->AIWorkingSpot = Child("AIWorkingSpot", a, {0, 0, cow ? 1.3f : 0.8f});
    f->need = Icon("NeedIcon", a, ProductSprite(plan.material), cow ? 2.5f : 1.4f, 0.8f);
    f->harvstMeIcon = Icon("HarvestIcon", a, ProductSprite(plan.product), cow ? 2.6f : 1.5f, 0.9f);
    auto* brain = a->AddComponent<CattleAI>();
    brain->target = middle;
    brain->movementRadius = 2.0f;
    brain->speed = cow ? 0.8f : 1.0f;
    brain->animator = anim;
  }
}

// The place is split in two: the building stands at the back and is only looked at and walked
// around, while the works area in front carries the trigger, the tray and the slot. They are tied
// together by the building's Animator, which both FactoryMotion and the slot hold.
void BuildFactory(SceneObject* root, const FarmPlace& plan, Stack* pile) {
  SceneObject* building = Child("Building", root, {-1.5f, 0, -1.9f});
  building->AddComponent<hb::MeshRenderer>(FactoryMesh(plan.product));
  Obstacle(building, {4.4f, 2, 3.2f});
  auto* anim = building->AddComponent<hb::Animator>();
  // The wheel needs this extra parent because FactoryMotion overwrites the wheel's own rotation
  // every frame. The quarter turn on the mount points the axle sideways out of the wall, whose
  // face is at x = 2.1.
  SceneObject* mount = Child("WheelMount", building, {2.16f, 1.3f, 0.4f});
  mount->transform.localRotation = hb::Quat::Euler(0, 90, 0);
  SceneObject* wheel = Child("Wheel", mount);
  wheel->AddComponent<hb::MeshRenderer>(FactoryWheelMesh());
  SceneObject* smokeAt = Child("Smoke", building, {1.3f, 4.3f, -0.6f});
  auto* smoke = smokeAt->AddComponent<hb::ParticleEffect>();
  smoke->rate = 5;
  smoke->lifetime = 2.2f;
  smoke->speed = 0.9f;
  smoke->spread = 0.25f;
  smoke->gravity = -0.15f;
  smoke->startSize = 0.45f;
  smoke->endSize = 1.3f;
  smoke->startColor = hb::Color{0.93f, 0.93f, 0.95f, 0.85f};
  smoke->endColor = hb::Color{0.85f, 0.86f, 0.9f, 0};
  // At 5 a second and 2.2 s of life about 11 puffs are alive at a time, so the cap doesn't thin
  // out the column.
  smoke->maxParticles = 16;
  auto* motion = building->AddComponent<FactoryMotion>();
  motion->animator = anim;
  motion->wheel = wheel;
  motion->building = building;
  motion->smoke = smoke;
  // Floats 0.04 in front of the sign board, whose face is at z = 1.66.
  SceneObject* sign = Child("SignIcon", building, {0, 2.3f, 1.7f});
  auto* signIcon = sign->AddComponent<hb::Billboard>();
  signIcon->sprite = ProductSprite(plan.product);
  signIcon->size = 0.7f;

  SceneObject* works = Child(std::string(plan.root) + "Works", root, {-1.5f, 0, 1.9f});
  works->SetTag("Farm3");
  works->AddComponent<hb::BoxVolume>(Vec3{2.8f, 2.0f, 2.0f}, Vec3{0, 1.0f, 0.2f});
  Child("RingAnchor", works, {0, kRingAnchorY, 0});
  SceneObject* tray = Child("Tray", works, {0, 0, -1.2f});
  tray->AddComponent<hb::MeshRenderer>(TrayMesh());
  Obstacle(tray, {2.6f, 1, 0.9f}, {0, 0.5f, 0});
  auto* mp = tray->AddComponent<MatPlace>();
  // Slots run along the tray in steps of 0.36 from -0.9, so the sixth lies at 0.9 and mirrors the
  // first. The board ends at 1.3, which bounds how many fit.
  for (int s = 0; s < kFactoryTraySlots; ++s)
    mp->pos.emplace_back(Child("pos" + std::to_string(s), tray, {-0.9f + 0.36f * float(s), 0.52f, 0}));
  FarmSlot* f = AddSlot(works, plan, pile);
  f->isFactory = true;
  f->matPlace = mp;
  f->animator = anim;
  // Fields and pens list visible models here; a factory lists one empty object at the side of the
  // building that just marks a position.
  f->products.emplace_back(Child("Output", building, {2.3f, 0.8f, 1.0f}));
  f->AIWorkingSpot = Child("AIWorkingSpot", works, {0, 0, 0.3f});
  f->need = Icon("NeedIcon", works, ProductSprite(plan.material), 1.9f, 0.8f);
}

}  // namespace

void BuildFarm() {
  hb::Engine& e = hb::Engine::Get();
  hb::ConstructionScope scope(e);
  // Both templates are set before any place is built.
  FarmSlot::timerTemplate = TimerRingTemplate();
  AnimationEvents::dustTrail = DustTrailTemplate();
  for (const FarmPlace& plan : kFarmPlaces) {
    SceneObject* root = MakeObject(plan.root);
    root->transform.SetPosition(plan.lot);
    const Goods* goods = GoodsById(plan.product);
    // The order of the table matters: a place that doesn't own its product's pile finds it by
    // name, which works only once the owner has been built. Otherwise the slots receive a null
    // stack.
    Stack* pile = nullptr;
    // Compares addresses, so the loop has to go over the table by reference; a copy of the entry
    // would never be its own owner.
    if (PileOwner(plan.product) == &plan) {
      SceneObject* p = BuildPile(plan.product, PilePosition(plan), 0, root);
      pile = p->GetComponent<Stack>();
      pile->stackLimit = kPileLimit;
    } else if (SceneObject* p = goods ? FindBuilt(goods->productName + "Pile") : nullptr) {
      pile = p->GetComponent<Stack>();
    }
    switch (plan.kind) {
      case FarmKind::Field:
        BuildField(root, plan, pile);
        break;
      case FarmKind::Pen:
        BuildPen(root, plan, pile);
        break;
      case FarmKind::Factory:
        BuildFactory(root, plan, pile);
        break;
    }
  }
}

// Does nothing while there is no UIManager and keeps a ring that is already set, so calling it
// again is harmless. The template is the same static one that BuildFarm gives to FarmSlot.
void LinkFarm() {
  // The HUD holds the ring every farm place copies.
  if (UIManager* ui = UIManager::instance.get())
    if (!ui->timerTemplate) ui->timerTemplate = TimerRingTemplate();
}

}  // namespace world
