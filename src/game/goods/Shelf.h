#pragma once
// A shop shelf of one product: stocked by carriers walking into its delivery
// volume, emptied by customers. Shows its stock as display objects switched on
// and off one by one, restores its count from the save record.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace hb {
class SceneObject;
class TriggerVolume;
}  // namespace hb
struct Goods;
class Cart;
class MatPlace;

class Shelf : public hb::Component {
 public:
  int32_t currentQuantity = 0;
  int32_t productNeeded = 0;
  const Goods* productToShow = nullptr;
  std::vector<hb::Ref<hb::SceneObject>> pos;  // display slots, fill order
  hb::Ref<MatPlace> matPlace;
  bool load = false;
  // Running totals for the state summary and the bot; no rule reads them.
  int32_t stocked = 0;  // items that landed here
  int32_t taken = 0;    // items customers took

  void UpdateStockLooks();
  hb::Routine DelayActive();
  hb::Routine DelayDeative();
  bool CheckCart(Cart* cart) const;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(hb::TriggerVolume& other) override;
  void OnDisable() override;

  // Display routines now running (at most one of each kind).
  bool activeRunning = false, deativeRunning = false;

 private:
  hb::RoutineHandle activeHandle_, deativeHandle_;
  int32_t deativeCount_ = -1;  // the count DelayDeative started from
  // The count at which a look over every slot found none to switch and no
  // routine running (-1: none yet). Only this shelf's routines switch its
  // items, so while the count and slots stay the same there is nothing to look
  // at again: a frame read every slot's item of every shelf.
  int32_t settledAt_ = -1;
  size_t settledSlots_ = 0;
};
