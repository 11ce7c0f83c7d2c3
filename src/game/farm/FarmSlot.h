#pragma once
// A producing place of the farm, in one of three kinds:
//   plot    (isFarm)    crops are planted, grow on their own and are harvested
//   pen     (isCattle)  an animal is fed, produces on its own and is collected
//   factory (isFactory) input goods are dropped in and processed one at a time
// Work is done by whoever stands still on the place (the player or a farm
// worker): holding still for the phase's time completes the phase. Finished
// goods fly to the place's pile.
//
// farmStatus of plots and pens:
//   0 empty: needs planting or feeding     the clock runs for a worker with an acceptable stack
//   1 growing / producing                  runs unattended (or for a worker that passes CheckCart)
//   2 ready                                runs for a worker standing on it; then goods fly, back to 0
//   3 ready, pile full                     never runs; a touch with room on the pile sets it back to 2
// Factories use 0 (drop place empty) and 1 (units waiting): they take input
// while somebody stands there and process while nobody does.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"

namespace hb {
class Animator;
class Image;
class SceneObject;
class TriggerVolume;
}  // namespace hb
class Cart;
class MatPlace;
class Stack;

class FarmSlot : public hb::Component {
 public:
  int32_t quantity = 0;                  // what Stock adds to the pile
  std::vector<int32_t> materialsNeeded;  // product ids of the inputs; empty: none needed
  int32_t productID = 0;                 // from goodsTemplate, before the first frame
  float growTime = 10;                   // factory: processing time per unit
  float plantTime = 1.5f;                // factory: interval between feedings
  float harvestTime = 1.5f;
  bool isFarm = false, isFactory = false, isCattle = false;
  int32_t farmStatus = 0;
  hb::Ref<hb::SceneObject> workingFarmer;
  float time = 0;
  float machineTime = 0;
  std::vector<hb::Ref<hb::SceneObject>> products;  // crop or product models; harvests take off from them
  std::vector<hb::Ref<hb::SceneObject>> fruits;    // a plot's fruit models
  hb::Ref<hb::SceneObject> need;                   // "waits for work" icon (optional)
  hb::Ref<hb::SceneObject> harvstMeIcon;           // "ready" icon (optional)
  bool noFruit = false;
  hb::Ref<hb::Animator> animator;  // a factory's; bool "Work"
  hb::Ref<Stack> stack;
  hb::Ref<MatPlace> matPlace;
  hb::Template goodsTemplate;  // one unit of the product
  int32_t feedMax = 1;         // most units of each material handed over per feeding
  hb::Ref<hb::SceneObject> AIWorkingSpot;
  hb::Ref<hb::Image> timeImage;  // the progress ring's fill
  float completeTime = 0;
  bool load = false;

  // The next material of materialsNeeded to request while planting: the
  // worker's stack takes one hand-over at a time, so each material is asked
  // for in its own attempt and the index only moves on once a request went
  // through (asking for all in one go locked out every material but the first).
  int32_t nextMaterial = 0;
  // Completed harvests (plots, pens) or processed units (factories), for the state summary.
  int32_t harvests = 0;

  // The progress ring every place copies while the HUD has none of its own
  // (UIManager::timerTemplate comes first).
  static inline hb::Template timerTemplate;
  // Fraction of a phase below which the ring stays hidden.
  static constexpr float kRingHiddenBelow = 0.15f;
  // Ready places are restored from the record only in the first seconds of play.
  static constexpr float kRestoreWindow = 3.0f;

  void UpdateFarmStautus();
  bool CheckCart(Cart* cart) const;
  void ManageFarm();
  void TreeGrowing();
  hb::Routine ToStack();
  hb::Routine Stock();
  void SetupTimerCanvas();

  // The stack a worker carries: a farm worker's AIController cart, otherwise
  // the player's. None for anybody else.
  static Cart* WorkerCart(hb::SceneObject* worker);
  // The player's finger is on the screen (or a key, the stick, the bot's stick).
  static bool PlayerTouching();
  // The experience factor of a harvest at this point of the unlock order.
  static float ExpFactor(int32_t currentUnlocked);

  void Start() override;
  void Update() override;
  void OnTriggerStay(hb::TriggerVolume& other) override;
  void OnTriggerExit(hb::TriggerVolume& other) override;

 private:
  void Plant(hb::SceneObject* worker);
  void ManageFactory();
  void SetSway(bool on);
  void ShowRing(bool on, float fill);
  bool PileFull() const;
  void Restore();
  Cart* CartOf(hb::SceneObject* worker);
  bool ringWarned_ = false;
  // What ShowRing last put on the ring (only this slot writes it): an idle
  // slot asks for the same every frame, and touching the ring's image and
  // objects to write it again cost every slot a few cache misses a frame.
  const hb::Image* ringImage_ = nullptr;
  bool ringOn_ = false;
  float ringFill_ = 0;
  hb::Ref<hb::SceneObject> cartOwner_;
  hb::Ref<Cart> workerCart_;
};
