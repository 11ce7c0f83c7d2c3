// The shop of the gameplay scene: checkout 1 at the counter with its line and
// money pile, checkout 2 with its lane (opened later by its pad), the
// customers' zones at the shelves, the waiting area's centre,
// spawn points on the road, two exits and the customer spawner.
#include <cmath>
#include <string>
#include <vector>

#include "game/checkout/Cashier.h"
#include "game/checkout/CashierMan.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/checkout/MoneyPiile.h"
#include "game/core/AreaInfo.h"
#include "game/npc/CustomerSpawner.h"
#include "game/player/PlayerControl.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshRenderer.h"
#include "world/BuildHelpers.h"
#include "world/CustomerTemplates.h"
#include "world/Environment.h"
#include "world/Sections.h"
#include "world/Sounds.h"
#include "world/Sprites.h"

namespace world {
namespace {

using hb::Color;
using hb::Vec3;

constexpr int kLinePlaces = 8;
// Room for a customer and the goods it holds out in front of it.
constexpr float kLineSpacing = 1.1f;
// The line stands inside the shop along its right-hand wall: from the paying
// spot behind the counter it runs toward the back, then turns along the back
// wall toward the shelves, where customers come from. Customers coming in
// through the open front walk to the shelves in the middle and left and
// never cross it; the served leave round the counter's left end.
constexpr int kLineColumn = 6;  // places along the wall before the turn
// The shop's checker floor stands this high above the ground: whatever lies
// on it (the pile's tray, the mats) sits on top of it, not inside it.
constexpr float kShopFloorTop = 0.16f;
constexpr int kPileColumns = 2, kPileRows = 2, kPileLevels = 3;
// The paying spot, on the counter's inner side (toward the back of the shop).
constexpr Vec3 kPayingSpot{kCounterPos.x, kGroundY, kCounterPos.z - 1.45f};
// On the counter's front side, facing into the shop, where whoever staffs it
// stands: the player reaches it straight from the open front.
constexpr Vec3 kWorkSpot{kCounterPos.x, kGroundY, kCounterPos.z + 1.45f};
// In front of the shop before the work place, away from the way in.
constexpr Vec3 kMoneyPilePos{kCounterPos.x, kGroundY, kCounterPos.z + 3.9f};
// Customers waiting for goods wander around here: out in front of the shop,
// clear of the lines inside.
constexpr Vec3 kWaitingCenter{0.0f, kGroundY, 7.5f};

// Place i of checkout 1's line, and the way a customer there faces (toward
// the place ahead, the paying spot toward the counter).
Vec3 LinePlace(int i) {
  if (i < kLineColumn) return kPayingSpot - Vec3{0, 0, kLineSpacing * float(i)};
  const Vec3 corner = kPayingSpot - Vec3{0, 0, kLineSpacing * float(kLineColumn - 1)};
  return corner + Vec3{kLineSpacing * float(i - kLineColumn + 1), 0, -0.2f};
}
float LineFacing(int i) { return i < kLineColumn ? 0.0f : -90.0f; }

// Checkout 2 stands in the shop's other front corner, in the strip between
// the middle row of shelves and the wall, fenced off from the aisle beside it
// by a rail: customers enter its lane from the back aisle and queue toward
// the counter across the lane's front; the served step out through the gap
// behind the counter and leave by the aisle. Nobody walking in has a reason
// to take the lane: the aisle runs alongside it.
constexpr float kLane2X = kShopCenter.x + kShopSize.x * 0.5f - 1.5f;
constexpr float kCounter2Length = 1.8f, kCounter2Depth = 0.9f;
constexpr Vec3 kCounter2Pos{kLane2X, kGroundY, kShopCenter.z + kShopSize.z * 0.5f - 2.0f};
constexpr int kLine2Places = 6;
constexpr Vec3 kPayingSpot2{kLane2X, kGroundY, kCounter2Pos.z - 1.1f};
constexpr Vec3 kWorkSpot2{kLane2X, kGroundY, kCounter2Pos.z + 1.3f};
// In front of the shop, ahead of the work place.
constexpr Vec3 kMoneyPile2Pos{kLane2X, kGroundY, kShopCenter.z + kShopSize.z * 0.5f + 1.1f};
constexpr float kRailX = kLane2X - 0.9f;
// From past the way out to the back aisle.
constexpr float kRailFrontZ = kPayingSpot2.z - 0.8f;
constexpr float kRailBackZ = -8.6f;

Vec3 Line2Place(int i) { return kPayingSpot2 - Vec3{0, 0, kLineSpacing * float(i)}; }
float Line2Facing(int) { return 0.0f; }

constexpr float kExitX = 40.0f;
constexpr float kSpawnX[] = {-26.0f, -18.0f, 18.0f, 26.0f};

// A small mat on the ground marking a spot (the work place, the line's front).
hb::MeshPtr SpotMat(uint32_t rgb) {
  return hb::Meshes::Merge(
      {MeshPiece(hb::Meshes::BevelBox(0.05f), {0, kShopFloorTop + 0.02f, 0}, {1.5f, 0.04f, 1.5f}, rgb)});
}

// Checkout 2's counter across the front of its lane, and the rail along the
// lane's side.
hb::SceneObject* BuildCounter2(hb::SceneObject* content) {
  namespace M = hb::Meshes;
  hb::SceneObject* counter = MakeObject("Counter2", content);
  counter->transform.SetPosition(kCounter2Pos);
  const float l = kCounter2Length, d = kCounter2Depth;
  counter->AddComponent<hb::MeshRenderer>(M::Merge({
      MeshPiece(M::BevelBox(0.08f), {0, 0.55f, 0}, {l, 1.1f, d}, 0xC89B6D),
      MeshPiece(M::BevelBox(0.06f), {0, 1.15f, 0}, {l + 0.2f, 0.14f, d + 0.2f}, 0xE2BE8F),
      MeshPiece(M::Box(), {0, 0.55f, d * 0.5f + 0.02f}, {l - 0.4f, 0.7f, 0.04f}, 0x8E5A32),
      MeshPiece(M::BevelBox(0.1f), {-0.3f, 1.45f, -0.05f}, {0.7f, 0.45f, 0.5f}, 0x3A3F4A),
      MeshPiece(M::Box(), {-0.3f, 1.62f, 0.18f}, {0.5f, 0.22f, 0.12f}, 0x8FD3F4, {-25, 0, 0}),
  }));
  auto* block = counter->AddComponent<hb::NavObstacle>();
  block->size = {l, 2.0f, d + 0.2f};
  block->center = {0, 1.0f, 0};

  // Posts with a rope between them, from the counter's back end to the aisle.
  hb::SceneObject* rail = MakeObject("LaneRail", content);
  const float length = kRailFrontZ - kRailBackZ;
  rail->transform.SetPosition({kRailX, kGroundY + kShopFloorTop, (kRailFrontZ + kRailBackZ) * 0.5f});
  std::vector<M::Piece> parts{MeshPiece(M::Box(), {0, 0.8f, 0}, {0.06f, 0.06f, length}, 0xE45B4F)};
  const int posts = 5;
  for (int i = 0; i < posts; ++i) {
    const float z = -length * 0.5f + length * float(i) / float(posts - 1);
    parts.push_back(MeshPiece(M::Cylinder(8), {0, 0.45f, z}, {0.1f, 0.9f, 0.1f}, 0xC9CED6));
    parts.push_back(MeshPiece(M::Cylinder(10), {0, 0.02f, z}, {0.36f, 0.04f, 0.36f}, 0x7B8794));
  }
  rail->AddComponent<hb::MeshRenderer>(M::Merge(parts));
  auto* fence = rail->AddComponent<hb::NavObstacle>();
  fence->size = {0.2f, 2.0f, length};
  fence->center = {0, 1.0f, 0};
  return counter;
}

// What tells one checkout from another: where its parts stand.
struct CheckoutPlan {
  const char* name;
  Vec3 counter;  // the checkout object's own position
  Vec3 paying, work, pile;
  const char* pileName;
  int places;
  Vec3 (*place)(int);
  float (*facing)(int);
};

const CheckoutPlan kCheckout1{"Checkout1", kCounterPos, kPayingSpot, kWorkSpot, kMoneyPilePos,
                              "MoneyPile", kLinePlaces, LinePlace,   LineFacing};
const CheckoutPlan kCheckout2{"Checkout2",  kCounter2Pos, kPayingSpot2, kWorkSpot2, kMoneyPile2Pos,
                              "MoneyPile2", kLine2Places, Line2Place,   Line2Facing};

MoneyPiile* BuildMoneyPile(hb::SceneObject* parent, const CheckoutPlan& plan) {
  hb::SceneObject* o = MakeObject(plan.pileName, parent);
  o->transform.SetPosition(plan.pile);
  o->SetTag("MoneyPile");
  o->AddComponent<hb::BoxVolume>(Vec3{2.0f, 2.0f, 2.0f}, Vec3{0, 1.0f, 0});
  hb::SceneObject* tray = MakeObject("Tray", o);
  tray->AddComponent<hb::MeshRenderer>(
      hb::Meshes::Merge({MeshPiece(hb::Meshes::BevelBox(0.05f), {0, 0.05f, 0}, {1.5f, 0.1f, 1.0f}, 0x6D4C41)}));
  auto* pile = o->AddComponent<MoneyPiile>();
  pile->productToShow = MoneyBillTemplate();
  // Filled level by level: two by two bills, three levels high.
  for (int level = 0; level < kPileLevels; ++level)
    for (int row = 0; row < kPileRows; ++row)
      for (int col = 0; col < kPileColumns; ++col) {
        hb::SceneObject* slot = MakeObject("pos" + std::to_string(pile->pos.size()), o);
        slot->transform.localPosition = {-0.32f + 0.64f * float(col), 0.1f + 0.13f * float(level),
                                         -0.18f + 0.36f * float(row)};
        pile->pos.emplace_back(slot);
      }
  return pile;
}

Cashier* BuildCheckout(hb::SceneObject* root, const CheckoutPlan& plan) {
  hb::SceneObject* o = MakeObject(plan.name, root);
  o->transform.SetPosition(plan.counter);
  o->SetTag("Cashier");
  // First child: the checkout's content; the checkout is open while it is active.
  hb::SceneObject* content = MakeObject("Content", o);
  hb::SceneObject* till = MakeObject("TillMat", content);
  till->transform.SetPosition(plan.work);
  till->AddComponent<hb::MeshRenderer>(SpotMat(0xFFD54F))->castShadows = false;
  hb::SceneObject* front = MakeObject("PayMat", content);
  front->transform.SetPosition(plan.paying);
  front->AddComponent<hb::MeshRenderer>(SpotMat(0x81D4FA))->castShadows = false;

  auto* c = o->AddComponent<Cashier>();
  // Customers at the paying spot are inside the checkout's volume.
  const Vec3 payAt = plan.paying - plan.counter;
  o->AddComponent<hb::BoxVolume>(Vec3{1.6f, 2.0f, 1.4f}, Vec3{payAt.x, 1.0f, payAt.z});
  for (int i = 0; i < plan.places; ++i) {
    hb::SceneObject* place = MakeObject("LinePos" + std::to_string(i), o);
    place->transform.SetPosition(plan.place(i));
    place->transform.SetRotation(hb::Quat::Euler(0, plan.facing(i), 0));
    c->linePos.emplace_back(place);
  }
  c->moneyPile = BuildMoneyPile(root, plan);
  c->moneyTemplate = MoneyBillTemplate();
  auto* audio = o->AddComponent<hb::AudioSource>();
  // The register rings with the coin jingle.
  const auto& slots = SoundSlots();
  if (slots.size() > 5) audio->clip = slots[5];
  audio->volume = 0.6f;
  c->audioSource = audio;
  hb::SceneObject* counter = &plan == &kCheckout1 ? FindBuilt("Counter") : BuildCounter2(content);
  if (counter) {
    counter->AddComponent<CashierMan>();
    c->cashierAnimator = counter->AddComponent<hb::Animator>();
  } else {
    c->cashierAnimator = o->AddComponent<hb::Animator>();
  }

  hb::SceneObject* work = MakeObject("CashierWorkPlace", o);
  work->transform.SetPosition(plan.work);
  work->AddComponent<hb::BoxVolume>(Vec3{1.8f, 2.0f, 1.6f}, Vec3{0, 1.0f, 0});
  work->AddComponent<CashierWorkPlace>()->cashier = c;
  return c;
}

// The customers' side of every shelf needs a volume they can stand in.
void GiveShopZonesVolumes() {
  for (hb::SceneObject* zone : FindBuiltTagged("Shelf")) {
    if (zone->GetComponent<hb::TriggerVolume>() || !zone->GetComponent<AreaInfo>()) continue;
    zone->AddComponent<hb::BoxVolume>(Vec3{3.6f, 2.0f, 3.0f}, Vec3{0, 1.0f, 0});
  }
}

void BuildCustomerWays(hb::SceneObject* root) {
  hb::SceneObject* center = MakeObject("Center", root);
  center->SetTag("Center");
  center->transform.SetPosition(kWaitingCenter);
  for (float side : {-1.0f, 1.0f}) {
    hb::SceneObject* exit = MakeObject(side < 0 ? "SweetHomeWest" : "SweetHomeEast", root);
    exit->SetTag("SweetHome");
    exit->transform.SetPosition({side * kExitX, kGroundY, kRoadZ});
    exit->AddComponent<hb::BoxVolume>(Vec3{3.0f, 3.0f, kRoadWidth + 1.0f}, Vec3{0, 1.5f, 0});
  }
  hb::SceneObject* spawnerObj = MakeObject("CustomerSpawner", root);
  auto* spawner = spawnerObj->AddComponent<CustomerSpawner>();
  spawner->customerTemplates = {CustomerTemplate(0), CustomerTemplate(1)};
  for (float x : kSpawnX) {
    hb::SceneObject* at = MakeObject("SpawnPoint", spawnerObj);
    at->transform.SetPosition({x, kGroundY, kRoadZ});
    spawner->spawnLocations.emplace_back(at);
  }
}

}  // namespace

void BuildShop() {
  EnsureSprites();  // the wish bubbles and mood markers draw from the atlas
  hb::SceneObject* root = MakeObject("ShopFloor");
  Cashier* checkout = BuildCheckout(root, kCheckout1);
  // Opened later by its pad; closed (content hidden) it is no checkout.
  Cashier* second = BuildCheckout(root, kCheckout2);
  GiveShopZonesVolumes();
  BuildCustomerWays(root);
  for (hb::SceneObject* player : FindBuiltTagged("Player"))
    if (auto* pc = player->GetComponent<PlayerControl>()) {
      pc->cashier = checkout;
      checkout->playerControl = pc;
      second->playerControl = pc;
    }
}

}  // namespace world
