#pragma once
// Every non-player person: customers, farm workers and shippers. A role flag
// set on the template picks the role. This holds the frame shared by all roles
// and the customer role: choose a shop, take goods (or wander while it is
// empty), queue at a checkout, pay, and walk to an exit.
//
// The scene object also carries a NavAgent, an Animator, a Cart (the visible
// stack) and a capsule volume; its first child is the visible model.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace hb {
class SceneObject;
class TriggerVolume;
class Animator;
class NavAgent;
class Billboard;
class ParticleEffect;
class CapsuleVolume;
}  // namespace hb
class Cart;
class Cashier;
class Shelf;
class Stack;
class FarmSlot;

class AIController : public hb::Component {
 public:
  hb::Ref<hb::SceneObject> destination;
  bool famer = false;
  bool customer = false;
  bool shipper = false;
  hb::Ref<Cart> cart;
  std::string tagFarm;
  hb::Ref<hb::SceneObject> waitingSpot;
  hb::Ref<hb::SceneObject> bongBong;
  hb::Ref<hb::SceneObject> tool;
  std::vector<std::string> wishes;                 // sprite names: entry id - 1 shows product id, entry 20 the checkout
  std::vector<hb::Ref<hb::SceneObject>> feelings;  // 0: left unsatisfied, 1: left after a short stay
  hb::Ref<hb::Billboard> customerWishPop;
  hb::Ref<Cashier> cashier;
  hb::Ref<hb::Animator> animator;
  int32_t lineNum = 0;
  bool working = false;
  hb::Ref<hb::NavAgent> agent;
  int32_t need = 0;
  bool toCashier = false;
  bool goHome = false;
  int32_t producttNeed = 0;
  std::vector<hb::Ref<FarmSlot>> currentWorkingFarms, currentHarvestFarms;
  std::vector<int32_t> numberOfMats;
  hb::Vec3 targetPosition;
  hb::Ref<hb::SceneObject> target;
  std::vector<hb::Ref<FarmSlot>> farms;
  std::vector<hb::Ref<Stack>> stacks;
  std::vector<hb::Ref<hb::SceneObject>> shelves;
  bool takingMat = false, harvesting = false;
  bool shopChose = false;
  bool shipping = false;
  bool waiting = false;
  int32_t currentMatNeeded = 0;
  hb::Ref<FarmSlot> currentFarmWorkingOn, currentHarvestingFarm;
  float delaytime = 0;
  float stayTimer = 0;
  std::vector<hb::Ref<hb::SceneObject>> shopsPassed;
  bool choosing = false;
  hb::Ref<hb::ParticleEffect> sleep;
  hb::Ref<hb::CapsuleVolume> cps;
  bool kaam = false;
  hb::RoutineHandle stopWorkRoutine;
  hb::Ref<hb::SceneObject> shop;
  bool isStealing = false;

  // Holds a place in its checkout's line: set when it joins, cleared when it
  // leaves by any path, so each place is given back exactly once.
  bool holdsPlace = false;
  // Worn once the customer turns thief, so the player sees who steals.
  hb::Ref<hb::SceneObject> thiefMask;
  // Seconds since the customer was created (the long-run checks for stuck customers).
  float age = 0;

  // ---- customer role ------------------------------------------------------
  hb::SceneObject* ChooseShop(bool reChoose);
  hb::Routine WaitForShop(hb::Ref<Shelf> shelf, bool first);
  void CustomerGrab(Shelf* shelf);
  hb::Routine ChooseLine();
  void GoHome();
  void Reline();
  // The 35-second limit in line turns the customer into a thief.
  hb::SceneObject* StealShop(bool reChoose);
  // A thief at a shelf of `quantity` goods wants more than an honest
  // customer; the first theft of the installation is remembered and shown.
  void RaiseThiefNeed(int32_t quantity);
  // The first-theft banner (the HUD's HandleStealingUI); empty until the HUD exists.
  static inline std::function<void()> onFirstTheft;
  // Gives the customer's place in line back (once): the line shrinks and
  // everybody behind moves up one place.
  void LeaveLine();
  // Picks the open checkout with the fewest customers assigned; none when no
  // checkout is open.
  Cashier* ChooseCashier() const;

  // ---- farm worker and shipper (AIControllerWorkers.cpp) --------------------
  void FindFarmsThatNeedsWorker();
  void WorkFarm();
  void HarvestFarm();
  void GetMats();
  hb::Routine GrowFarm();
  hb::Routine Harvest();
  void GetAllShelvesAndStacks();
  void SortList();
  void GoToStacks();
  void Ship();
  // Goods now on the worker's stack (counted at once, unlike Cart::inCart).
  int32_t Carried() const;
  // What the worker is doing, in one word: "asleep", "fetching", "working",
  // "harvesting", "shipping" or "idle".
  const char* Job() const;

  // ---- naps and the slap (AIControllerSleep.cpp) ----------------------------
  // A farm worker's first nap timer (untracked), and `kaam`.
  void getitstart();
  hb::Routine StopWorkAfterDelay(float delay);
  void StopFarmerWork();
  void StartFarmerWorkAfterDelay();
  // The slap.
  void doit();
  // Farm workers nap after this many seconds of work.
  static constexpr float kMinWorkSeconds = 100, kMaxWorkSeconds = 300;
  // Times this worker was slapped, and the game time it last fell asleep
  // (the state summary).
  int32_t slapped = 0;
  double sleptAt = 0;

  // ---- movement shared by all roles ----------------------------------------
  bool CheckCompletePath() const;
  void RotateObject(hb::SceneObject* target);
  void SetRandomDestination();
  hb::Vec3 GetRandomPointAroundTarget(hb::Vec3 center, float halfSideLength) const;

  void OnCreate() override;
  void OnEnable() override;  // AIControllerWorkers.cpp
  void Start() override;
  void Update() override;
  void OnTriggerStay(hb::TriggerVolume& other) override;
  void OnTriggerEnter(hb::TriggerVolume& other) override;
  void OnDestroy() override;

 private:
  void WorkerStart();
  void StartSurveys();
  void WorkerUpdate();
  void FarmerTriggerStay(hb::SceneObject* body);
  void ShipperTriggerStay(hb::SceneObject* body);
  void ShowTool(bool on);
  void ShowWish(int32_t index);
  void SetFeeling(int32_t index, bool shown);
  int32_t SlotCount() const;
  bool joiningCounted_ = false;  // holds one count of GameManager.some1Taking
  float walkSeparation_ = 0;     // the agent's own separation, used while not in line
};
