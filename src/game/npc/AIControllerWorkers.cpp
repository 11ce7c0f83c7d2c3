// The two worker roles of AIController. Both decide every frame from lists
// that a repeating survey rebuilds (farm worker every 1 s, shipper every 2 s),
// so between two surveys a list may be stale; the every-frame checks (a place
// taken meanwhile, a pile emptied) tolerate that.
//
// Farm worker: plants, feeds and harvests the places tagged `tagFarm`,
// fetching materials from the piles. Planting and feeding come before
// harvesting, and it harvests only with an empty stack.
// Shipper: carries goods from the piles whose shelves hold least to those
// shelves; idle, it waits at `waitingSpot`.
#include <algorithm>

#include "game/core/AreaInfo.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/Product.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/npc/AIController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleEffect.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/TriggerVolume.h"

namespace {

constexpr float kFarmSurveySeconds = 1;
constexpr float kShipperSurveySeconds = 2;
constexpr float kPollSeconds = 0.2f;
// Materials queued per factory that asks for one (a plot asks for one unit).
constexpr int32_t kFactoryUnits = 10;
// Goods a shipper takes from a pile in one go.
constexpr int32_t kShipperLoad = 10;
// The first few piles of the sorted list a shipper chooses among.
constexpr size_t kShipperChoices = 3;

int32_t PileProduct(const Stack* s) { return s && s->productToShow ? s->productToShow->id : 0; }

bool IsPileTag(const hb::SceneObject* o) { return o->CompareTag("Stack") || o->CompareTag("Stack2"); }

Stack* PileOf(hb::SceneObject* o) {
  Stack* s = o->GetComponent<Stack>();
  return s ? s : o->GetComponentInParent<Stack>();
}

bool Needs(const FarmSlot* f, int32_t id) {
  return std::find(f->materialsNeeded.begin(), f->materialsNeeded.end(), id) != f->materialsNeeded.end();
}

// The last pile in the list that makes any one of the place's materials.
Stack* LastPileFor(const std::vector<hb::Ref<Stack>>& piles, const FarmSlot* f) {
  Stack* found = nullptr;
  for (const auto& r : piles)
    if (Stack* s = r.get(); s && Needs(f, PileProduct(s))) found = s;
  return found;
}

// A shelf is open when its object is live in the scene; a pile whose shelf is
// closed has nowhere to send its goods.
bool ShelfOpen(const Stack* s) {
  const Shelf* shelf = s ? s->shelf.get() : nullptr;
  return shelf && shelf->object()->activeInHierarchy();
}

}  // namespace

// ---- shared ------------------------------------------------------------------

int32_t AIController::Carried() const { return cart ? int32_t(cart->cart.size()) : 0; }

const char* AIController::Job() const {
  if (!kaam) return "asleep";
  if (takingMat) return "fetching";
  if (working) return "working";
  if (harvesting) return "harvesting";
  if (shipping) return "shipping";
  return "idle";
}

void AIController::ShowTool(bool on) {
  if (hb::SceneObject* t = tool.get(); t && t->activeSelf() != on) t->SetActive(on);
}

void AIController::WorkerStart() {
  StartSurveys();
  if (famer) {
    if (hb::ParticleEffect* s = sleep.get()) s->Stop(true);
    getitstart();
  }
}

void AIController::StartSurveys() {
  if (famer) InvokeRepeating([this] { FindFarmsThatNeedsWorker(); }, 0, kFarmSurveySeconds);
  if (shipper) InvokeRepeating([this] { GetAllShelvesAndStacks(); }, 0, kShipperSurveySeconds);
}

// A worker's routines end when its object is switched off: a hired hand
// stands inside the area that hires it, which stays closed (switched off)
// from the first frame until it opens. Switched on again it takes up its
// surveys and, awake, a new first nap timer, as if this were its first frame.
void AIController::OnEnable() {
  if (customer || !started()) return;
  StartSurveys();
  if (famer && kaam) getitstart();
}

void AIController::WorkerUpdate() {
  hb::NavAgent* nav = agent.get();
  const bool moving = nav && nav->velocity().SqrLength() > 0;
  if (famer) {
    WorkFarm();
    HarvestFarm();
    // A walking worker is not working: no tool, and no hoeing on the way.
    if (moving) {
      ShowTool(false);
      if (animator) animator->SetBool("Work", false);
    }
  } else if (shipper) {
    GoToStacks();
    Ship();
    if (stacks.empty() && Carried() == 0) {
      destination = waitingSpot;
      takingMat = false;
    }
  }
}

// ---- farm worker ---------------------------------------------------------------

void AIController::FindFarmsThatNeedsWorker() {
  farms.clear();
  for (hb::SceneObject* o : hb::FindAllWithTag(tagFarm))
    if (FarmSlot* f = o->GetComponent<FarmSlot>()) farms.emplace_back(f);
  stacks.clear();
  for (hb::SceneObject* o : hb::FindAllWithTag("Stack"))
    if (Stack* s = PileOf(o)) stacks.emplace_back(s);
  currentHarvestFarms.clear();
  currentWorkingFarms.clear();
  numberOfMats.clear();

  for (const auto& r : farms) {
    FarmSlot* f = r.get();
    if (!f || f->workingFarmer) continue;
    if (f->farmStatus == 0) {
      if (f->materialsNeeded.empty()) {
        currentWorkingFarms.push_back(r);
      } else if (Stack* p = LastPileFor(stacks, f); p && p->currentQuantity >= 1) {
        currentWorkingFarms.push_back(r);
      }
    } else if (f->farmStatus == 2) {
      currentHarvestFarms.push_back(r);
    }
  }

  Cart* c = cart.get();
  for (const auto& r : currentWorkingFarms) {
    FarmSlot* f = r.get();
    if (!f || f->materialsNeeded.empty()) continue;
    Stack* p = LastPileFor(stacks, f);
    for (int32_t m : f->materialsNeeded) {
      const bool wanted = (!c || c->CountOf(m) == 0) && p && p->currentQuantity >= 1;
      if (!wanted) continue;
      // A pen's feed is never queued: a worker feeds a pen only with what it
      // happens to carry.
      const int32_t units = f->isFarm ? 1 : f->isFactory ? kFactoryUnits : 0;
      numberOfMats.insert(numberOfMats.end(), size_t(units), m);
    }
  }
}

void AIController::WorkFarm() {
  if (working || harvesting || takingMat || currentWorkingFarms.empty()) return;
  FarmSlot* pick = currentWorkingFarms[size_t(hb::Random::Range(0, int(currentWorkingFarms.size())))].get();
  if (!pick || pick->workingFarmer) return;
  auto goTo = [this](FarmSlot* f) {
    destination = f->AIWorkingSpot ? f->AIWorkingSpot.get() : f->object();
    currentFarmWorkingOn = f;
    working = true;
  };
  if (Carried() > 0) {
    const int32_t first = Farm::ProductIdOf(cart->cart.front().get());
    for (const auto& r : farms) {
      FarmSlot* f = r.get();
      if (f && f->farmStatus == 0 && !f->workingFarmer && !f->materialsNeeded.empty() &&
          f->materialsNeeded.front() == first) {
        goTo(f);
        return;
      }
    }
    // Nothing waits for what it carries: the goods are thrown away.
    cart->Clear();
    return;
  }
  if (pick->materialsNeeded.empty() || pick->farmStatus != 0)
    goTo(pick);
  else
    GetMats();
}

void AIController::GetMats() {
  if (numberOfMats.empty() || takingMat || working || harvesting) return;
  const int32_t m = numberOfMats.front();
  Stack* found = nullptr;
  for (const auto& r : stacks)
    if (Stack* s = r.get(); s && PileProduct(s) == m && s->currentQuantity >= 1) found = s;
  if (!found) return;
  destination = found->object();
  takingMat = true;
  currentMatNeeded = m;
}

void AIController::HarvestFarm() {
  if (harvesting || currentHarvestFarms.empty() || !currentWorkingFarms.empty() || working || takingMat ||
      Carried() > 0)
    return;
  FarmSlot* f = currentHarvestFarms[size_t(hb::Random::Range(0, int(currentHarvestFarms.size())))].get();
  if (!f) return;
  destination = f->AIWorkingSpot ? f->AIWorkingSpot.get() : f->object();
  currentHarvestingFarm = f;
  harvesting = true;
}

hb::Routine AIController::GrowFarm() {
  FarmSlot* f = currentFarmWorkingOn.get();
  if (f && f->isCattle) {
    co_await hb::Wait(f->plantTime + 0.5f);
  } else {
    while (currentFarmWorkingOn && currentFarmWorkingOn->farmStatus == 0) co_await hb::Wait(kPollSeconds);
  }
  working = takingMat = harvesting = false;
}

hb::Routine AIController::Harvest() {
  FarmSlot* f = currentHarvestingFarm.get();
  co_await hb::Wait((f ? f->harvestTime : 0) + 0.5f);
  f = currentHarvestingFarm.get();
  // A place that needs nothing is replanted by the same worker standing on it.
  if (f && f->materialsNeeded.empty())
    while (currentHarvestingFarm && currentHarvestingFarm->farmStatus == 0) co_await hb::Wait(kPollSeconds);
  working = takingMat = harvesting = false;
}

void AIController::FarmerTriggerStay(hb::SceneObject* body) {
  if (IsPileTag(body)) {
    Stack* pile = PileOf(body);
    const int32_t id = PileProduct(pile);
    if (pile && takingMat && id == currentMatNeeded) {
      cart->Clear();
      const int32_t n = int32_t(std::count(numberOfMats.begin(), numberOfMats.end(), id));
      cart->FarmerAdd(pile, n);
      std::erase(numberOfMats, currentMatNeeded);
      takingMat = working = false;
    }
  }
  if (!tagFarm.empty() && body->CompareTag(tagFarm)) {
    FarmSlot* place = body->GetComponent<FarmSlot>();
    if (!place) return;
    if (working && place == currentFarmWorkingOn.get() && CheckCompletePath()) {
      std::erase_if(currentWorkingFarms, [place](const hb::Ref<FarmSlot>& r) { return r.get() == place; });
      StartRoutine(GrowFarm());
    }
    if (harvesting && CheckCompletePath()) StartRoutine(Harvest());
    hb::NavAgent* nav = agent.get();
    const bool still = !nav || nav->velocity().SqrLength() == 0;
    const bool show = place->workingFarmer.get() == object() && still && kaam;
    ShowTool(show);
    if (animator) animator->SetBool("Work", show);
  }
}

// ---- shipper -------------------------------------------------------------------

void AIController::GetAllShelvesAndStacks() {
  stacks.clear();
  for (const char* tag : {"Stack", "Stack2"})
    for (hb::SceneObject* o : hb::FindAllWithTag(tag)) {
      Stack* s = PileOf(o);
      // Goods whose shelf is not open could never be delivered: a shipper
      // that loaded them would stand holding them for good.
      if (s && s->currentQuantity >= 1 && ShelfOpen(s)) stacks.emplace_back(s);
    }
  shelves.clear();
  for (hb::SceneObject* o : hb::FindAllWithTag("Shelf")) shelves.emplace_back(o);
  SortList();
}

void AIController::SortList() {
  // Emptiest shelves first. A pile without a shelf (none reach here from the
  // survey) goes last.
  auto shelfStock = [](const hb::Ref<Stack>& r) {
    const Stack* s = r.get();
    const Shelf* shelf = s ? s->shelf.get() : nullptr;
    return shelf ? shelf->currentQuantity : INT32_MAX;
  };
  std::stable_sort(stacks.begin(), stacks.end(),
                   [&](const hb::Ref<Stack>& a, const hb::Ref<Stack>& b) { return shelfStock(a) < shelfStock(b); });
  auto pileStock = [](const hb::Ref<FarmSlot>& r) {
    const FarmSlot* f = r.get();
    const Stack* s = f ? f->stack.get() : nullptr;
    return s ? s->currentQuantity : 0;
  };
  std::stable_sort(farms.begin(), farms.end(),
                   [&](const hb::Ref<FarmSlot>& a, const hb::Ref<FarmSlot>& b) { return pileStock(a) > pileStock(b); });
}

void AIController::GoToStacks() {
  if (takingMat || stacks.empty() || Carried() > 0) return;
  const size_t k = std::min(stacks.size(), kShipperChoices);
  Stack* s = stacks[size_t(hb::Random::Range(0, int(k)))].get();
  if (!s) return;
  destination = s->object();
  currentMatNeeded = PileProduct(s);
  takingMat = true;
}

void AIController::Ship() {
  if (shipping || Carried() == 0) return;
  const int32_t first = Farm::ProductIdOf(cart->cart.front().get());
  hb::SceneObject* target = nullptr;
  for (const auto& r : shelves) {
    hb::SceneObject* shop = r.get();
    const AreaInfo* info = shop ? shop->GetComponent<AreaInfo>() : nullptr;
    const Shelf* shelf = info ? info->shelf.get() : nullptr;
    if (shelf && shelf->productToShow && shelf->productToShow->id == first) target = shop;
  }
  if (!target) return;
  destination = target;
  shipping = true;
}

void AIController::ShipperTriggerStay(hb::SceneObject* body) {
  if (body->CompareTag("Shelf")) {
    const AreaInfo* info = body->GetComponent<AreaInfo>();
    const Shelf* shelf = info ? info->shelf.get() : nullptr;
    // The shelf itself takes the goods when the shipper walks into it.
    if (shelf && Carried() > 0 && shelf->productNeeded == Farm::ProductIdOf(cart->cart.front().get())) shipping = false;
  }
  if (IsPileTag(body)) {
    Stack* pile = PileOf(body);
    const int32_t id = PileProduct(pile);
    if (pile && takingMat && id == currentMatNeeded) {
      cart->FarmerAdd(pile, kShipperLoad);
      takingMat = shipping = false;
    } else if (pile && CheckCompletePath() && id != currentMatNeeded) {
      // Stopped at the wrong pile: choose again.
      takingMat = shipping = false;
    }
  }
}
