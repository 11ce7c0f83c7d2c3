#pragma once
// A money pile beside a checkout: holds the takings until the player (or the
// hired cashier) walks over it. The amount is a plain number; it is shown as
// one money object per full or partial pack, at most one per slot. `nextPos`
// is where the next incoming pack lands, `prevPos` where an outgoing one starts.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Template.h"

namespace hb {
class SceneObject;
}

class MoneyPiile : public hb::Component {
 public:
  float currentQuantity = 0;
  hb::Template productToShow;  // the money object shown in each slot; also flies out on collection
  hb::Vec3 nextPos;
  hb::Vec3 prevPos;
  int32_t nextIndex = 0;
  bool load = false;
  std::vector<hb::Ref<hb::SceneObject>> pos;  // slots in fill order; a slot's display object is its first child
  bool updating = false;

  void UpdateNextPos(bool add);
  void ReCalculatePos();
  void UpdateStockLooks();
  hb::Routine DelayActive();
  void DelayDeative();

  // Money per pack (GameManager.moneyPerPack), never below 1 so a bad scene
  // value cannot divide by zero.
  static float PackSize();
  // Packs the amount needs: the smallest integer not below amount / pack.
  int32_t PacksNeeded() const;
  int32_t slotCount() const { return int32_t(pos.size()); }
  // Display objects switched on now (tests, the state summary).
  int32_t ShownCount() const;

  void OnCreate() override;
  void Update() override;

 private:
  hb::SceneObject* Display(int32_t i) const;
  // Display objects a pass switches on now (every slot once the pile overflows).
  int32_t ShownNow() const;
  hb::Vec3 SlotPosition(int32_t i) const;
};
