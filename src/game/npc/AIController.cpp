#include "game/npc/AIController.h"

#include <algorithm>

#include "game/checkout/Cashier.h"
#include "game/core/AreaInfo.h"
#include "game/core/GameManager.h"
#include "game/goods/Cart.h"
#include "game/goods/Shelf.h"
#include "game/npc/CustomerSpawner.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SettingsStore.h"

namespace {

constexpr int32_t kCheckoutWish = 20;

Shelf* ShelfOf(hb::SceneObject* shop) {
  if (!shop) return nullptr;
  auto* info = shop->GetComponent<AreaInfo>();
  return info ? info->shelf.get() : nullptr;
}

bool Contains(const std::vector<hb::Ref<hb::SceneObject>>& list, hb::SceneObject* o) {
  for (auto& r : list)
    if (r.get() == o) return true;
  return false;
}

}  // namespace

void AIController::OnCreate() {
  agent = object()->GetComponent<hb::NavAgent>();
  if (agent) walkSeparation_ = agent->separationWeight;
  shopsPassed.clear();
  currentWorkingFarms.clear();
  currentHarvestFarms.clear();
  numberOfMats.clear();
  farms.clear();
  stacks.clear();
  shelves.clear();
}

void AIController::Start() {
  if (hb::SceneObject* center = hb::FindWithTag("Center")) {
    target = center;
    targetPosition = center->transform.position();
  }
  // None while no checkout is open yet: a customer then chooses when it is
  // about to join a line.
  cashier = ChooseCashier();
  kaam = true;
  cps = object()->GetComponent<hb::CapsuleVolume>();
  if (!customer) WorkerStart();
}

Cashier* AIController::ChooseCashier() const {
  std::vector<Cashier*> open;
  for (hb::SceneObject* o : hb::FindAllWithTag("Cashier"))
    if (auto* c = o->GetComponent<Cashier>()) open.push_back(c);
  if (open.empty()) return nullptr;
  Cashier* best = open[hb::Random::Range(0, int(open.size()))];
  for (Cashier* c : open)
    if (c->inLine < best->inLine) best = c;
  return best;
}

int32_t AIController::SlotCount() const { return cart ? int32_t(cart->CartPos.size()) : 0; }

void AIController::ShowWish(int32_t index) {
  if (index < 0 || index >= int32_t(wishes.size())) {
    hb::Log::Warning("no wish icon for entry " + std::to_string(index));
    return;
  }
  if (customerWishPop) customerWishPop->sprite = wishes[index];
}

void AIController::SetFeeling(int32_t index, bool shown) {
  if (index < 0 || index >= int32_t(feelings.size()) || !feelings[index]) return;
  feelings[index]->SetActive(shown);
}

void AIController::Update() {
  const float dt = hb::Time::deltaTime();
  age += dt;
  hb::NavAgent* nav = agent.get();
  hb::SceneObject* model = object()->child(0);
  // Walkers keep their distance from each other; a customer holding a line
  // place does not, so the one behind never pushes it off its place.
  if (nav) nav->separationWeight = customer && holdsPlace ? 0.0f : walkSeparation_;

  if (destination && !waiting && nav && nav->isActiveAndEnabled()) {
    hb::Vec3 p = destination->transform.position();
    // Re-asking for the same point each frame would re-plan the path every frame.
    if (!nav->hasDestination_ || hb::Distance(nav->destination(), p) > 0.01f) nav->SetDestination(p);
  }
  if (delaytime > 1 && delaytime < 6 && model) model->transform.localPosition = hb::Vec3::Zero();
  if (!customer && delaytime < 6) {
    delaytime += dt;
    return;
  }
  if (customer) {
    if ((stayTimer >= 21 || shopsPassed.size() > 2) && !goHome) {
      GoHome();
      SetFeeling(0, true);
      goHome = true;
    }
    GameManager* gm = GameManager::instance.get();
    if (toCashier && gm && gm->some1Taking == 0 && !choosing) StartRoutine(ChooseLine());
    if (!toCashier && bongBong) bongBong->SetActive(true);
    if (isStealing && thiefMask && !thiefMask->activeSelf()) thiefMask->SetActive(true);
  }
  if (cart && cart->inCart == 0 && waiting) stayTimer += dt;
  if (!model || !model->activeInHierarchy()) return;
  if (customer && !shopChose) ChooseShop(false);
  if (CheckCompletePath() && destination && !famer) RotateObject(destination.get());
  if (animator && nav) animator->SetFloat("Speed", nav->velocity().Length());
  if (!customer) WorkerUpdate();
  if (nav) {
    bool want = kaam;
    if (nav->enabled() != want) nav->SetEnabled(want);
  }
}

hb::SceneObject* AIController::ChooseShop(bool reChoose) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return nullptr;
  gm->UpdateCurrentShops();
  auto& shops = gm->shops;
  if (shops.empty() || goHome) return nullptr;
  hb::SceneObject* pick = shops[hb::Random::Range(0, int(shops.size()))].get();
  if (reChoose) {
    pick = nullptr;
    for (auto it = shops.rbegin(); it != shops.rend(); ++it) {
      Shelf* s = ShelfOf(it->get());
      if (s && s->currentQuantity >= 1) {
        pick = it->get();
        break;
      }
    }
    if (!pick) return nullptr;
  } else {
    auto anyUnvisited = [&] {
      for (auto& s : shops)
        if (!Contains(shopsPassed, s.get())) return true;
      return false;
    };
    // Stop drawing when every shop was chosen already, even if the counts
    // differ (a re-chosen shop is listed twice): the draw could never end.
    while (Contains(shopsPassed, pick)) {
      if (shops.size() == shopsPassed.size() || !anyUnvisited()) break;
      pick = shops[hb::Random::Range(0, int(shops.size()))].get();
    }
  }
  if (shops.size() == shopsPassed.size()) return nullptr;
  shopsPassed.emplace_back(pick);
  destination = pick;
  Shelf* shelf = ShelfOf(pick);
  if (shopsPassed.size() <= 2 && shelf) StartRoutine(WaitForShop(shelf, false));
  producttNeed = shelf ? shelf->productNeeded : 0;
  ShowWish(producttNeed - 1);
  shopChose = true;
  return pick;
}

hb::Routine AIController::WaitForShop(hb::Ref<Shelf> shelf, bool first) {
  waiting = true;
  while (shelf && shelf->currentQuantity < 1 && stayTimer < 20 && (!cart || cart->inCart == 0)) {
    if (CheckCompletePath() || first) {
      first = false;
      SetRandomDestination();
    }
    // The 2-second pause ends early once patience reaches 20. Patience is
    // summed frame by frame: after ten pauses at 60 frames a second it stands
    // a hair below 20, so polling only every 2 s would miss it and the frame's
    // 21-second rule would send the customer home before it ever tried
    // another shop.
    const double until = hb::Time::time() + double(hb::Random::Range(2, 3));
    co_await hb::WaitUntil([this, until] { return hb::Time::time() >= until || stayTimer >= 20; });
  }
  waiting = false;
  if (stayTimer >= 20) {
    stayTimer = 0;
    hb::SceneObject* next = ChooseShop(true);
    if (!next || shopsPassed.size() == 3) {
      stayTimer = 21;
      StopAllRoutines();
    }
  }
}

void AIController::CustomerGrab(Shelf* shelf) {
  if (!cart || !shelf) return;
  if (cart->inCart >= need || waiting) {
    if (toCashier || waiting || goHome) return;
    if (isStealing) {
      goHome = true;
      GoHome();
      return;
    }
    // Join the line: only at an open checkout, and only while it has a free
    // place; otherwise stay and try again on the next step.
    if (!cashier) cashier = ChooseCashier();
    Cashier* c = cashier.get();
    if (!c || c->inLine < 0 || c->inLine >= c->places()) return;
    ShowWish(kCheckoutWish);
    SetFeeling(0, false);
    SetFeeling(1, false);
    toCashier = true;
    destination = c->linePos[c->inLine];
    lineNum = c->inLine;
    c->inLine += 1;
    holdsPlace = true;
    return;
  }
  cart->AiAdd(shelf, need);
  // Standing at the shelf with nothing coming (a running fill is still
  // bringing goods): look for another shop.
  if (destination && destination->CompareTag("Shelf") && CheckCompletePath() && !cart->taking) {
    stayTimer = 0;
    hb::SceneObject* next = ChooseShop(true);
    if (!next || shopsPassed.size() == 3) {
      stayTimer = 21;
      StopAllRoutines();
    }
  }
}

hb::Routine AIController::ChooseLine() {
  choosing = true;
  if (GameManager* gm = GameManager::instance.get()) {
    gm->some1Taking += 1;
    joiningCounted_ = true;
  }
  co_await hb::Wait(0.05f);
  if (cashier && lineNum >= 0 && lineNum < cashier->places()) destination = cashier->linePos[lineNum];
  if (bongBong) bongBong->SetActive(false);
  if (joiningCounted_) {
    if (GameManager* gm = GameManager::instance.get()) gm->some1Taking -= 1;
    joiningCounted_ = false;
  }
  co_await hb::Wait(35.0f);
  // Patience only runs out for a customer still in line: one already served
  // (or sent home) keeps walking to its exit and is never counted a thief.
  if (!toCashier || goHome) co_return;
  // The front customer whose payment runs is the checkout's until it ends:
  // the checkout gives its place back then, so it is freed exactly once.
  if (Cashier* c = cashier.get(); c && c->isTaking && c->payingCustomer.get() == this) co_return;
  isStealing = true;
  toCashier = false;
  if (cart && cart->inCart == SlotCount()) {
    goHome = true;
    stayTimer = 21;
    SetFeeling(0, true);
    GoHome();
  } else {
    StealShop(false);
  }
}

hb::SceneObject* AIController::StealShop(bool /*reChoose*/) {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return nullptr;
  gm->UpdateCurrentShops();
  // A customer already served (or leaving) is never turned into a walking thief.
  if (gm->shops.empty() || goHome) return nullptr;
  for (auto& s : gm->shops) {
    Shelf* shelf = ShelfOf(s.get());
    if (shelf && shelf->currentQuantity >= 1) {
      shop = s.get();
      break;
    }
  }
  destination = shop.get();
  LeaveLine();
  object()->SetTag("Untagged");
  waiting = false;
  shopsPassed.clear();
  choosing = false;
  stayTimer = 0;
  shopChose = false;
  if (Shelf* target = ShelfOf(destination.get())) {
    producttNeed = target->productNeeded;
  } else {
    goHome = true;
    stayTimer = 21;
    GoHome();
  }
  SetFeeling(0, true);
  shopChose = true;
  return shop.get();
}

void AIController::RaiseThiefNeed(int32_t quantity) {
  hb::SettingsStore& store = hb::SettingsStore::Get();
  if (!store.HasKey("HasStolen")) {
    store.SetInt("HasStolen", 1);
    store.Save();
    hb::Log::Info("First stealing taking place!");
    if (onFirstTheft) onFirstTheft();
  }
  need += hb::Random::Range(1, std::min(quantity, 10));
}

void AIController::LeaveLine() {
  if (!holdsPlace) return;
  holdsPlace = false;
  Cashier* c = cashier.get();
  if (!c) return;
  c->inLine = std::max(0, c->inLine - 1);
  if (c->currentCustomer.get() == this && c->payingCustomer.get() != this) c->currentCustomer = nullptr;
  for (AIController* ai : hb::FindAll<AIController>())
    if (ai != this && ai->holdsPlace && ai->cashier.get() == c && ai->lineNum > lineNum) ai->Reline();
}

void AIController::GoHome() {
  // A thief leaves under the red mark, never the happy one: the player must
  // see who walks out with unpaid goods.
  if (isStealing)
    SetFeeling(0, true);
  else if (stayTimer < 20)
    SetFeeling(1, true);
  if (bongBong) bongBong->SetActive(true);
  toCashier = false;
  LeaveLine();
  std::vector<hb::SceneObject*> exits = hb::FindAllWithTag("SweetHome");
  if (exits.empty())
    hb::Log::Warning("no exit tagged SweetHome for a leaving customer");
  else
    destination = exits[hb::Random::Range(0, int(exits.size()))];
  object()->SetTag("Untagged");
}

void AIController::Reline() {
  // Place 0 is the front: a customer there has nowhere to move up to.
  if (goHome || !toCashier || lineNum <= 0) return;
  lineNum -= 1;
  if (cashier && lineNum < cashier->places()) destination = cashier->linePos[lineNum];
}

bool AIController::CheckCompletePath() const {
  hb::NavAgent* nav = agent.get();
  // Without an agent, or with nowhere to go yet, there is no path to finish.
  if (!nav || !nav->hasDestination_) return true;
  if (nav->pathPending()) return false;
  if (nav->remainingDistance() > nav->stoppingDistance) return false;
  return !nav->hasPath() || nav->velocity().SqrLength() == 0.0f;
}

void AIController::RotateObject(hb::SceneObject* toward) {
  if (!toward) return;
  hb::Quat want = toward->transform.rotation();
  transform().SetRotation(hb::RotateTowards(transform().rotation(), want, 500.0f * hb::Time::deltaTime()));
}

hb::Vec3 AIController::GetRandomPointAroundTarget(hb::Vec3 center, float halfSideLength) const {
  float u = hb::Random::Range(-halfSideLength, halfSideLength);
  float v = hb::Random::Range(-halfSideLength, halfSideLength);
  return center + hb::Vec3{2 * u, 0, v};
}

void AIController::SetRandomDestination() {
  hb::Vec3 p = GetRandomPointAroundTarget(targetPosition, 10);
  hb::Vec3 onMesh;
  if (agent && hb::Engine::Get().System<hb::NavWorld>().SamplePosition(p, 10, &onMesh)) agent->SetDestination(onMesh);
}

void AIController::OnTriggerStay(hb::TriggerVolume& other) {
  hb::SceneObject* body = other.object();
  if (famer) FarmerTriggerStay(body);
  if (shipper) ShipperTriggerStay(body);
  if (!customer) return;
  if (!body->CompareTag("Shelf")) return;
  Shelf* shelf = ShelfOf(body);
  if (!shelf || shelf->productNeeded != producttNeed) return;
  int32_t q = shelf->currentQuantity;
  need = hb::Random::Range(q / 5, q / 3);
  if (need <= 1) need = hb::Random::Range(1, 3);
  need = std::min(need, SlotCount());
  if (isStealing) RaiseThiefNeed(q);
  CustomerGrab(shelf);
  if (cart && cart->inCart > 0) {
    if (animator) animator->SetBool("Carry", true);
    if (agent) agent->stoppingDistance = 0;
  }
}

void AIController::OnTriggerEnter(hb::TriggerVolume& other) {
  if (!customer || !other.object()->CompareTag("SweetHome")) return;
  if (isStealing && cart && !cart->cart.empty())
    if (CustomerSpawner* spawner = CustomerSpawner::instance.get()) spawner->thefts += 1;
  hb::Destroy(object());
}

void AIController::OnDestroy() {
  // A customer removed while queued (or while joining) must not keep its
  // place or the joining token: either would stall every customer after it.
  LeaveLine();
  if (joiningCounted_) {
    if (GameManager* gm = GameManager::instance.get()) gm->some1Taking -= 1;
    joiningCounted_ = false;
  }
}
