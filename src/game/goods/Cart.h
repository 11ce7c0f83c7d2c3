#pragma once
// The carried stack of every carrier (player, car, workers, customers): item
// objects held in fixed slots on the carrier's back. A cart fills itself from
// a pile or a shelf one item every 0.05 s, unloads one item per step onto a
// drop place, and runs at most one transfer at a time (the transfer lock:
// `taking` and `objectUsingCart`).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"

namespace hb {
class SceneObject;
}
class Stack;
class Shelf;
class MatPlace;
struct Goods;

class Cart : public hb::Component {
 public:
  std::vector<hb::Ref<hb::SceneObject>> cart;     // carried items, pickup order
  int32_t inCart = 0;                             // published count, lags `cart` by one step
  std::vector<hb::Ref<hb::SceneObject>> CartPos;  // slots, index 0 = bottom
  std::vector<std::string> objectUsingCart;       // names of the running transfers
  bool taking = false;

  // Fills up to `maxCart` items in total (never beyond the slots) from a pile.
  void Add(Stack* stack, int32_t maxCart);
  // A customer: fills up to `need` items in total from a shelf.
  void AiAdd(Shelf* stack, int32_t need);
  // A farm worker or shipper: fills up to `need` items in total from a pile.
  void FarmerAdd(Stack* stack, int32_t need);
  // Unloads every item of product `id` onto `matPlace`, at most `max` steps.
  // False (and nothing happens) while a transfer runs or `name` is listed.
  bool Remove(std::string name, int32_t id, MatPlace* matPlace, int32_t max, bool destroy, Shelf* shelf);
  // Empties the stack at once; a running transfer is not stopped.
  void Clear();
  // Ends the running transfer (if any) where it stands and frees the lock;
  // items already on their way stay on the stack.
  void EndTransfer();
  // Closes gaps among the slots, keeping the order; then UpdateCartNumber.
  void UpdateCart();
  void UpdateCartNumber();
  // One unload step; true when an item left the stack.
  bool RemoveAnim(int32_t id, MatPlace* matPlace, bool destroy, Shelf* shelf);
  hb::TweenPtr ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                                 std::function<void()> onComplete = {});

  // Number of carried items of product `id`.
  int32_t CountOf(int32_t id) const;

  // A carrier switched off in the middle of a transfer must not keep its cart
  // locked for good: the transfers end with the object, and so does the lock.
  void OnDisable() override;

  hb::Routine DelayAdd(hb::Ref<Stack> stack, int32_t maxCart);
  hb::Routine DelayAiAdd(hb::Ref<Shelf> stack, int32_t need);
  hb::Routine DelayFarmerAdd(hb::Ref<Stack> stack, int32_t need);
  hb::Routine RemoveInterval(std::string name, int32_t id, hb::Ref<MatPlace> matPlace, int32_t max, bool destroy,
                             hb::Ref<Shelf> shelf);

 private:
  enum class Source { Pile, Shelf, PileFirstChild };
  hb::Routine DelayFill(Source kind, hb::Ref<Stack> pile, hb::Ref<Shelf> shelf, int32_t limit, float duration);
  bool Busy(const std::string& name) const;
  void Lock(const std::string& name);
  void Unlock(const std::string& name);
  void PlaySlot(int slot);
};
