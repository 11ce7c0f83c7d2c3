/*
 * Runs a producing place by a clock that advances while an accepted worker stands on it or while
 * it grows unattended. Trigger contacts put a worker into workingFarmer and Update takes it out
 * again once it moves; Update then drives the ring and icons, and ManageFarm acts on a full clock
 * by planting, ripening or harvesting. Inputs go through the worker's Cart, which refuses while it
 * is busy, so planting can take several frames. ToStack sends the goods off over several frames
 * and credits the pile as each one lands. Nothing advances before `load` is set, which waits for
 * the record when there is one.
 */
#include "game/farm/FarmSlot.h"

#include <algorithm>
#include <cstring>

#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/farm/PlantPhysic.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/MatPlace.h"
#include "game/goods/ParabolicMovement.h"
#include "game/goods/Product.h"
#include "game/goods/Stack.h"
#include "game/npc/AIController.h"
#include "game/player/PlayerControl.h"
#include "game/rewards/EffectManager.h"
#include "game/ui/UIManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/ui/Image.h"

namespace {

constexpr float kFlightSeconds = 0.5f;
constexpr float kFlightHeight = 1.5f;
constexpr float kBetweenGoods = 0.05f;
const hb::Vec3 kRingOffset{0, 5, 0};

// The product id a template's copies carry, read once from a throwaway copy.
int32_t ProductIdOfTemplate(const hb::Template& t) {
  if (!t) return 0;
  hb::SceneObject* probe = hb::Instantiate(t);
  const int32_t id = Farm::ProductIdOf(probe);
  // Destruction waits for the end of the frame, so the probe is switched off first and does not
  // stay active until then.
  probe->SetActive(false);
  hb::Destroy(probe);
  return id;
}

// Every active place's ready product goes into the record's status list.
void RegisterReadyPlots() {
  auto& src = DataManager::sources;
  // The first place to start installs the collector for all of them. It captures no place and
  // looks them up when called, so it stays valid as places come and go.
  if (src.readyPlots) return;
  src.readyPlots = [](std::vector<int32_t>& out) {
    for (FarmSlot* f : hb::FindAll<FarmSlot>())
      if (f->farmStatus == 2) out.push_back(f->productID);
  };
}

}  // namespace

Cart* FarmSlot::WorkerCart(hb::SceneObject* worker) {
  if (!worker) return nullptr;
  if (worker->CompareTag("Farmer")) {
    AIController* ai = worker->GetComponent<AIController>();
    return ai ? ai->cart.get() : nullptr;
  }
  PlayerControl* pc = worker->GetComponent<PlayerControl>();
  return pc ? pc->cart.get() : nullptr;
}

Cart* FarmSlot::CartOf(hb::SceneObject* worker) {
  // The worker stays the same for many frames: look its stack up once.
  if (worker != cartOwner_.get() || !worker) {
    // A missing cart is remembered too: a worker that gains one later is looked up again only
    // after CartOf was asked about somebody else.
    cartOwner_ = worker;
    workerCart_ = WorkerCart(worker);
  }
  return workerCart_.get();
}

bool FarmSlot::PlayerTouching() {
  hb::Input& in = hb::Input::Get();
  if (in.primaryPointerHeld() || in.anyKeyHeld()) return true;
  if (in.scriptedStickActive() && in.scriptedStick().Length() > 0) return true;
  return in.gamepadStick().Length() > 0.2f;
}

// With 8 experience for a product, a harvest gives 8 at 17 unlocked, 6 from 18 on and 4 from 35
// on.
float FarmSlot::ExpFactor(int32_t currentUnlocked) {
  if (currentUnlocked < 18) return 1.0f;
  if (currentUnlocked < 35) return 0.75f;
  return 0.5f;
}

// Steps 0 to 1 to 2 and back to 0. Status 3 is outside this cycle and is set directly by
// ManageFarm. The clock restarts so that no time carries over into the next phase.
void FarmSlot::UpdateFarmStautus() {
  time = 0;
  farmStatus += 1;
  if (farmStatus > 2) farmStatus = 0;
}

// One carried material is enough: with {4, 7} needed, a stack holding just 7 passes. Collecting (2
// and 3) needs no material, so there even a null cart passes.
bool FarmSlot::CheckCart(Cart* cart) const {
  if (materialsNeeded.empty()) return true;
  if (cart)
    for (int32_t id : materialsNeeded)
      if (cart->CountOf(id) > 0) return true;
  return farmStatus == 2 || farmStatus == 3;
}

// A place without a pile never counts as full.
bool FarmSlot::PileFull() const {
  const Stack* s = stack.get();
  return s && s->currentQuantity >= s->stackLimit;
}

void FarmSlot::Start() {
  RegisterReadyPlots();
  productID = ProductIdOfTemplate(goodsTemplate);
  if (productID == 0) hb::Log::Warning("FarmSlot " + object()->name + ": goods template names no product");
  SetupTimerCanvas();
}

void FarmSlot::SetupTimerCanvas() {
  // The HUD's ring; the scene's own while there is no HUD.
  const UIManager* ui = UIManager::instance.get();
  const hb::Template& ringTemplate = ui && ui->timerTemplate ? ui->timerTemplate : timerTemplate;
  if (!ringTemplate) {
    // Update calls this again in each frame without a ring image; the flag keeps the warning to
    // one.
    if (!ringWarned_) hb::Log::Warning("FarmSlot " + object()->name + ": no timer template; no progress ring");
    ringWarned_ = true;
    return;
  }
  hb::SceneObject* parent = object()->child(0) ? object()->child(0) : object();
  hb::SceneObject* ring = hb::Instantiate(ringTemplate, parent);
  ring->transform.localPosition = kRingOffset;
  hb::SceneObject* fill = ring->child(0);
  timeImage = fill ? fill->GetComponent<hb::Image>() : nullptr;
  if (!timeImage) hb::Log::Warning("FarmSlot " + object()->name + ": timer template has no image on its first child");
  ringImage_ = nullptr;  // a new ring, even one made where the last one was
  ShowRing(false, 0);
}

void FarmSlot::ShowRing(bool on, float fill) {
  hb::Image* img = timeImage.get();
  if (!img) return;
  // The fill is compared bit for bit, so even the smallest change is written.
  if (img == ringImage_ && on == ringOn_ && std::memcmp(&fill, &ringFill_, sizeof fill) == 0) return;
  ringImage_ = img;
  ringOn_ = on;
  ringFill_ = fill;
  img->fillAmount = fill;
  // The image sits on the ring's first child, so its parent is switched to hide the whole ring and
  // not just the fill.
  hb::SceneObject* ring = img->object()->parent() ? img->object()->parent() : img->object();
  if (ring->activeSelf() != on) ring->SetActive(on);
}

void FarmSlot::Restore() {
  DataManager* dm = DataManager::instance.get();
  GameManager* gm = GameManager::instance.get();
  if (!dm || !dm->gameData || load || !gm || !gm->load) return;
  const std::vector<int32_t>& st = dm->gameData->status;
  // The entry is not used up, so one recorded id restores each place with that product. After the
  // window `load` is still set below, and the place simply keeps its current status.
  if (gm->playTime < kRestoreWindow && std::find(st.begin(), st.end(), productID) != st.end()) {
    farmStatus = 2;
    for (auto& p : products)
      if (hb::SceneObject* m = p.get()) {
        // Growth and harvest leave models scaled down or switched off, so both are put right for a
        // ripe place.
        m->transform.localScale = hb::Vec3::One();
        m->SetActive(true);
      }
    if (!noFruit)
      for (auto& f : fruits)
        if (hb::SceneObject* m = f.get()) {
          m->transform.localScale = hb::Vec3::One();
          m->SetActive(true);
        }
    // A restored crop is ripe: it sways as a grown one does.
    if (isFarm) SetSway(true);
  }
  load = true;
}

void FarmSlot::Update() {
  DataManager* dm = DataManager::instance.get();
  const bool hasRecord = dm && dm->gameData;
  Restore();
  if (!hasRecord) load = true;
  if (!load) return;  // the record waits for the game manager
  if (!timeImage) SetupTimerCanvas();

  const float dt = hb::Time::deltaTime();
  hb::SceneObject* worker = workingFarmer.get();
  // Both clocks run together, but they are reset apart: a factory times its feedings with `time`
  // and its processing with machineTime.
  if ((worker && CheckCart(CartOf(worker))) || (!worker && farmStatus == 1)) {
    time += dt;
    machineTime += dt;
  }

  if (worker) {
    bool moving = false;
    if (worker->CompareTag("Player")) {
      moving = PlayerTouching();
    } else if (worker->CompareTag("Farmer")) {
      AIController* ai = worker->GetComponent<AIController>();
      hb::NavAgent* agent = ai ? ai->agent.get() : nullptr;
      moving = agent && agent->velocity().SqrLength() > 0;
    }
    if (moving) {
      workingFarmer = nullptr;
      // Planting and harvesting must be done in one go, so moving loses their progress. Growth
      // keeps its time, since it goes on without a worker.
      if (farmStatus != 1) time = 0;
    }
  }

  if (farmStatus == 3 && PileFull()) {
    workingFarmer = nullptr;
    time = 0;
    ShowRing(false, 0);
  }

  // completeTime still comes from the previous frame's ManageFarm and is 0 before the first one,
  // hence the guard against dividing by it. With 1.5 s to go, the ring is hidden at 0.15 s (0.1)
  // and shown at 0.3 s (0.2).
  if (time > 0 && !isFactory && completeTime > 0) {
    const float fill = std::min(1.0f, time / completeTime);
    ShowRing(fill >= kRingHiddenBelow, fill);
  } else {
    ShowRing(false, 0);
  }

  // Read after the checks above, so the icons return in the same frame in which the worker is
  // dropped.
  const bool idle = !workingFarmer;
  if (hb::SceneObject* n = need.get())
    if (n->activeSelf() != (farmStatus == 0 && idle)) n->SetActive(farmStatus == 0 && idle);
  if (hb::SceneObject* h = harvstMeIcon.get())
    if (h->activeSelf() != (farmStatus == 2 && idle)) h->SetActive(farmStatus == 2 && idle);

  // Phases change before scaling: a crop switched on by Plant gets its seedling size in the same
  // frame and does not appear at its old size first.
  ManageFarm();
  TreeGrowing();
}

void FarmSlot::SetSway(bool on) {
  for (auto& p : products) {
    hb::SceneObject* m = p.get();
    hb::SceneObject* first = m ? m->child(0) : nullptr;
    if (PlantPhysic* pp = first ? first->GetComponent<PlantPhysic>() : nullptr) pp->SetSway(on);
  }
}

// Hands over one material per attempt. With {4, 7}, the first attempt requests 4, later frames are
// refused while that transfer runs, then 7 goes through and the phase changes. If the worker moves
// away in between, nextMaterial stays, so the next planting goes on with 7.
void FarmSlot::Plant(hb::SceneObject* worker) {
  Cart* cart = CartOf(worker);
  if (nextMaterial < 0 || nextMaterial > int32_t(materialsNeeded.size())) nextMaterial = 0;
  if (nextMaterial < int32_t(materialsNeeded.size())) {
    const int32_t id = materialsNeeded[size_t(nextMaterial)];
    if (!cart || !cart->Remove(object()->name, id, matPlace.get(), feedMax, true, nullptr)) {
      time = completeTime;  // the stack is busy: ask again next frame
      return;
    }
    ++nextMaterial;
    if (nextMaterial < int32_t(materialsNeeded.size())) {
      time = completeTime;  // the next material in the next attempt
      return;
    }
  }
  nextMaterial = 0;
  for (auto& p : products)
    if (hb::SceneObject* m = p.get()) m->SetActive(true);
  if (isFarm) SetSway(false);
  // The unload waits one step before it takes an item, so units of the last material still count
  // as carried here.
  if (CheckCart(cart)) {
    UpdateFarmStautus();
    workingFarmer = nullptr;
  }
}

void FarmSlot::ManageFarm() {
  if (isFarm || isCattle) {
    completeTime = farmStatus == 0 ? plantTime : farmStatus == 1 ? growTime : harvestTime;
    if (time >= completeTime) {
      // Reset before the switch, because Plant may fill the clock again to get another attempt in
      // the next frame.
      time = 0;
      switch (farmStatus) {
        case 0:
          // The worker may have left the trigger after a refused attempt left the clock full; the
          // attempt is then dropped.
          if (hb::SceneObject* w = workingFarmer.get()) Plant(w);
          break;
        case 1:
          if (isFarm) SetSway(true);
          UpdateFarmStautus();
          break;
        case 2:
          if (PileFull()) {
            farmStatus = 3;
            break;
          }
          ++harvests;
          StartRoutine(ToStack());
          // The worker is kept, so somebody still standing here goes straight on to the next
          // planting if CheckCart accepts the stack.
          UpdateFarmStautus();
          break;
        default:
          break;
      }
    }
  }
  if (isFactory) ManageFactory();
}

void FarmSlot::ManageFactory() {
  MatPlace* mp = matPlace.get();
  // A factory's status is derived from its drop place in each frame and does not step through the
  // phases.
  farmStatus = mp && mp->currentQuantity >= 1 ? 1 : 0;
  if (hb::Animator* a = animator.get()) a->SetBool("Work", farmStatus == 1);
  hb::SceneObject* worker = workingFarmer.get();
  if (worker && time >= plantTime) {
    time = 0;
    // Here `destroy` is false: the units stay as children of the drop place's slots, where the
    // processing below finds them.
    if (Cart* cart = CartOf(worker))
      for (int32_t id : materialsNeeded) cart->Remove(object()->name, id, mp, feedMax, false, nullptr);
  }
  if (mp && machineTime >= growTime && farmStatus == 1 && !worker) {
    machineTime = 0;
    // Units are used up from the last slot down, while Cart::RemoveAnim fills from index 0 up.
    for (size_t i = mp->pos.size(); i-- > 0;) {
      hb::SceneObject* slot = mp->pos[i].get();
      if (slot && slot->childCount() > 0) {
        hb::Destroy(slot->child(0));
        ++harvests;
        StartRoutine(ToStack());
        break;
      }
    }
    mp->currentQuantity -= 1;
  }
}

void FarmSlot::TreeGrowing() {
  if (!isFarm || farmStatus != 1 || growTime <= 0) return;
  const float g = growTime, t = time;
  auto scaleAll = [](std::vector<hb::Ref<hb::SceneObject>>& list, float s) {
    for (auto& r : list)
      if (hb::SceneObject* m = r.get()) m->transform.localScale = {s, s, s};
  };
  // Fruitless crops grow from 0.25 to 1, for example 0.625 at 5 s of 10. Otherwise the crop grows
  // from 0.375 to 1.5 in the first half with the fruits held at 0.1, and the fruits then grow from
  // 0.5 to 0.975. At exactly half time the scales stay as they were.
  if (noFruit) {
    scaleAll(products, t / g * 0.75f + 0.25f);
  } else if (t < g / 2) {
    scaleAll(products, 1.5f * (t / (g / 2) * 0.75f + 0.25f));
    scaleAll(fruits, 0.1f);
  } else if (t > g / 2) {
    scaleAll(fruits, 0.5f * (t / (g / 2) * 0.95f + 0.05f));
  }
}

hb::Routine FarmSlot::ToStack() {
  // The list is copied: a restore or a replant may touch the place's models
  // while the goods are still taking off.
  const std::vector<hb::Ref<hb::SceneObject>> models = products;
  for (const auto& ref : models) {
    hb::SceneObject* m = ref.get();
    if (!m) continue;
    const hb::Vec3 from = m->transform.position();
    hb::SceneObject* copy = hb::Instantiate(goodsTemplate, from, hb::Quat::Identity());
    m->transform.localScale.y *= 0.5f;
    m->SetActive(false);
    Stack* pile = stack.get();
    const hb::Vec3 to = pile ? pile->transform().position() : from + hb::Vec3{0, 1, 0};
    hb::Ref<Stack> pileRef(pile);
    hb::Ref<hb::SceneObject> copyRef(copy);
    ParabolicMovement(copy, to, kFlightSeconds, kFlightHeight, [pileRef, copyRef] {
      // The pile counts a unit when it lands, so PileFull does not see goods still in the air.
      if (Stack* s = pileRef.get()) {
        s->currentQuantity += 1;
        s->harvested += 1;
      }
      // The copy goes even when its pile went away in the meantime.
      if (hb::SceneObject* c = copyRef.get()) hb::Destroy(c);
    });
    co_await hb::Wait(kBetweenGoods);
  }
  // Looked up again, since the pile may have gone during the waits. Experience is given once per
  // harvest, not per model: three models take off within about 0.1 s and it follows at about 0.15
  // s, before the first one lands.
  Stack* pile = stack.get();
  if (!pile || !pile->productToShow) co_return;
  GameManager* gm = GameManager::instance.get();
  const float amount = pile->productToShow->exp * ExpFactor(gm ? gm->currentUnlocked : 0);
  hb::SceneObject* player = hb::FindWithTag("Player");
  hb::Transform* from = player ? &player->transform : nullptr;
  if (EffectManager* em = EffectManager::instance.get()) {
    em->GetExpEffect(amount, from);
  } else if (GameManager::expEffect) {
    GameManager::expEffect(amount, from);
  } else if (gm) {
    gm->currentExp += amount;  // no HUD to fly to: credit it at once
  }
}

hb::Routine FarmSlot::Stock() {
  co_await hb::Wait(0.25f);
  if (Stack* s = stack.get()) s->currentQuantity += quantity;
}

void FarmSlot::OnTriggerStay(hb::TriggerVolume& other) {
  // The first to arrive keeps the place until Update or OnTriggerExit releases it; others are
  // ignored meanwhile.
  if (workingFarmer) return;
  hb::SceneObject* o = other.object();
  if (!o->CompareTag("Farmer") && !o->CompareTag("Player")) return;
  if (isFarm && farmStatus == 1) return;
  // Room on the pile makes the goods collectable again, and the worker then has to hold still for
  // the full harvestTime.
  if (farmStatus == 3) {
    if (PileFull()) return;
    farmStatus = 2;
  }
  workingFarmer = o;
  if (!CheckCart(CartOf(o))) workingFarmer = nullptr;
}

void FarmSlot::OnTriggerExit(hb::TriggerVolume& other) {
  // Somebody else walking off must not interrupt the current worker.
  if (workingFarmer && other.object() == workingFarmer.get()) workingFarmer = nullptr;
}
