/*
 * Moves item objects from piles and shelves into a carrier's slots and from there onto drop
 * places. Add, AiAdd and FarmerAdd end in DelayFill and Remove in RemoveInterval; these four calls
 * ask Busy first, and the routine holds the lock from its start to its end. `cart` lists what is
 * carried while the parent slot says where it sits, so both have to change together, and
 * UpdateCart closes the gaps afterwards. A source's count drops at take-off, whereas a stocked
 * shelf's count rises on landing.
 */
#include "game/goods/Cart.h"

#include <algorithm>

#include "game/goods/Goods.h"
#include "game/goods/GoodsSound.h"
#include "game/goods/MatPlace.h"
#include "game/goods/ParabolicMovement.h"
#include "game/goods/Product.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "platform/core/Engine.h"

namespace {
constexpr float kStepSeconds = 0.05f;
constexpr float kArcHeight = 1.5f;
constexpr int kPickUpSound = 7;
constexpr int kDropSound = 8;

bool HasChild(const hb::Ref<hb::SceneObject>& slot) { return slot && slot->childCount() > 0; }
}  // namespace

bool Cart::Busy(const std::string& name) const {
  // `taking` alone refuses every caller; the list also refuses a name that is still in it.
  return taking || std::find(objectUsingCart.begin(), objectUsingCart.end(), name) != objectUsingCart.end();
}

void Cart::Lock(const std::string& name) {
  taking = true;
  objectUsingCart.push_back(name);
}

void Cart::Unlock(const std::string& name) {
  auto it = std::find(objectUsingCart.begin(), objectUsingCart.end(), name);
  if (it != objectUsingCart.end()) objectUsingCart.erase(it);
  taking = false;
}

void Cart::PlaySlot(int slot) { PlayGoodsSound(slot, transform().position(), 1.0f); }

void Cart::Add(Stack* stack, int32_t maxCart) {
  if (!stack || Busy(object()->name)) return;
  StartRoutine(DelayAdd(stack, maxCart));
}

void Cart::AiAdd(Shelf* stack, int32_t need) {
  if (!stack || Busy(object()->name)) return;
  StartRoutine(DelayAiAdd(stack, need));
}

void Cart::FarmerAdd(Stack* stack, int32_t need) {
  if (!stack || Busy(object()->name)) return;
  StartRoutine(DelayFarmerAdd(stack, need));
}

bool Cart::Remove(std::string name, int32_t id, MatPlace* matPlace, int32_t max, bool destroy, Shelf* shelf) {
  if (Busy(name)) return false;
  if (!matPlace) {
    hb::Log::Warning("Cart.Remove: no drop place given");
    return false;
  }
  // True means that the transfer has started, not that an item will leave: the stack is not
  // searched for `id` here. FarmSlot::Plant moves on to its next material on this answer.
  StartRoutine(RemoveInterval(std::move(name), id, matPlace, max, destroy, shelf));
  return true;
}

hb::Routine Cart::DelayAdd(hb::Ref<Stack> stack, int32_t maxCart) {
  // Asking for 12 with 8 slots gives a limit of 8.
  int32_t limit = std::min<int32_t>(maxCart, int32_t(CartPos.size()));
  co_await DelayFill(Source::Pile, stack, nullptr, limit, 0.3f);
}

hb::Routine Cart::DelayAiAdd(hb::Ref<Shelf> stack, int32_t need) {
  int32_t limit = std::min<int32_t>(need, int32_t(CartPos.size()));
  co_await DelayFill(Source::Shelf, nullptr, stack, limit, 0.5f);
}

hb::Routine Cart::DelayFarmerAdd(hb::Ref<Stack> stack, int32_t need) {
  int32_t limit = std::min<int32_t>(need, int32_t(CartPos.size()));
  co_await DelayFill(Source::PileFirstChild, stack, nullptr, limit, 0.5f);
}

// The loop shared by the three fills. `limit` is a total for the stack, so a
// cart that already holds items only tops up. The source's count drops when
// an item leaves it, not when it lands.
hb::Routine Cart::DelayFill(Source kind, hb::Ref<Stack> pile, hb::Ref<Shelf> shelf, int32_t limit, float duration) {
  const std::string name = object()->name;
  Lock(name);
  for (int32_t a = 0;;) {
    // The source is looked up anew in each round. `quantity` points into the component, which may
    // be destroyed during the wait, so it must not be kept across one.
    int32_t* quantity = nullptr;
    const Goods* goods = nullptr;
    hb::SceneObject* from = nullptr;
    if (kind == Source::Shelf) {
      if (Shelf* s = shelf.get()) {
        quantity = &s->currentQuantity;
        goods = s->productToShow;
        from = s->object();
      }
    } else if (Stack* p = pile.get()) {
      quantity = &p->currentQuantity;
      goods = p->productToShow;
      from = kind == Source::PileFirstChild && p->object()->child(0) ? p->object()->child(0) : p->object();
    }
    // A source destroyed mid-fill counts as empty.
    if (a >= limit || !quantity || *quantity <= 0 || a >= int32_t(CartPos.size())) break;
    hb::SceneObject* slot = CartPos[a].get();
    // `a` is both the slot index and the running total. With 3 items carried and a limit of 5,
    // slots 0 to 2 are passed over without waiting and slots 3 and 4 are filled.
    if (!slot || slot->childCount() > 0) {
      UpdateCart();
      ++a;
      continue;
    }
    if (!goods || !goods->itemTemplate) {
      hb::Log::Warning("Cart: source has no product to show");
      break;
    }
    hb::SceneObject* item =
        hb::Instantiate(goods->itemTemplate, from->transform.position(), slot->transform.rotation(), slot);
    // The item is listed and already a child of its slot at take-off, so the slot counts as
    // occupied during the flight.
    cart.emplace_back(item);
    hb::Ref<hb::SceneObject> itemRef(item);
    ParabolicMovement(item, slot->transform.position(), duration, kArcHeight, [itemRef] {
      // The flight aims at the slot's position at take-off. The carrier may have moved since, so
      // the item then slides to the slot's origin.
      if (hb::SceneObject* it = itemRef.get()) hb::Tweens::LocalMove(it, hb::Vec3::Zero(), 0.1f);
    });
    --*quantity;
    if (kind == Source::Shelf) {
      if (Shelf* s = shelf.get()) ++s->taken;
    } else if (Stack* p = pile.get()) {
      ++p->pickedUp;
    }
    PlaySlot(kPickUpSound);
    PlaySlot(kPickUpSound);
    co_await hb::Wait(kStepSeconds);
    UpdateCart();
    ++a;
  }
  Unlock(name);
}

hb::Routine Cart::RemoveInterval(std::string name, int32_t id, hb::Ref<MatPlace> matPlace, int32_t max, bool destroy,
                                 hb::Ref<Shelf> shelf) {
  // `name` and the references are held by value because the routine outlives the call that started
  // it.
  Lock(name);
  int32_t count = 0;
  bool goOn = true;
  while (goOn && count < max) {
    goOn = false;
    ++count;
    co_await hb::Wait(kStepSeconds);
    PlaySlot(kDropSound);
    if (!matPlace) break;  // the drop place went away
    // Goes on only if an item left and more of the product remain: 3 items with `max` 5 take three
    // steps, and with `max` 2 one item stays on the stack.
    if (RemoveAnim(id, matPlace.get(), destroy, shelf.get()) && CountOf(id) > 0) goOn = true;
  }
  Unlock(name);
}

bool Cart::RemoveAnim(int32_t id, MatPlace* matPlace, bool destroy, Shelf* shelf) {
  if (!matPlace) return false;
  if (matPlace->pos.empty()) return true;
  hb::Ref<MatPlace> placeRef(matPlace);
  hb::Ref<Shelf> shelfRef(shelf);
  for (size_t i = 0; i < matPlace->pos.size(); ++i) {
    hb::Ref<hb::SceneObject> slotRef = matPlace->pos[i];
    hb::SceneObject* slot = slotRef.get();
    // Items that vanish on landing may share a slot, so an occupied one will do; items that stay
    // need a free one.
    bool eligible = slot && (destroy || slot->childCount() == 0);
    if (eligible) {
      auto it = std::find_if(cart.begin(), cart.end(),
                             [id](const hb::Ref<hb::SceneObject>& o) { return o && Farm::ProductIdOf(o.get()) == id; });
      if (it != cart.end()) {
        hb::SceneObject* item = it->get();
        const bool hasShelf = shelf != nullptr;
        hb::Ref<hb::SceneObject> itemRef(item);
        // The landing item itself goes: two flights landing in one frame would
        // both find the same "first child" (destruction waits for the frame's end).
        ParabolicMovement(item, slot->transform.position(), 0.75f, kArcHeight,
                          [itemRef, placeRef, shelfRef, destroy, hasShelf] {
                            if (destroy)
                              if (hb::SceneObject* it = itemRef.get()) hb::Destroy(it);
                            if (MatPlace* p = placeRef.get()) p->UpdateMat();
                            if (hasShelf)
                              if (Shelf* sh = shelfRef.get()) {
                                sh->currentQuantity += 1;
                                ++sh->stocked;
                              }
                          });
        // Taken over at take-off: the next step comes after 0.05 s but the flight lasts 0.75 s, so
        // the slot must already look occupied. It also empties the cart slot, which UpdateCart
        // needs to see the gap.
        item->SetParent(slot, true);
        item->transform.SetRotation(slot->transform.rotation());
        item->transform.Rotate({0, 0, 90});
        matPlace->currentQuantity += 1;
        cart.erase(it);
        UpdateCart();
        matPlace->UpdateMat();
        return true;
      }
    }
    matPlace->UpdateMat();
  }
  return false;
}

void Cart::UpdateCart() {
  const size_t n = CartPos.size();
  for (size_t i = 0; i < n; ++i) {
    hb::SceneObject* slot = CartPos[i].get();
    if (!slot || slot->childCount() > 0) continue;
    // Each empty slot takes the next item above it. With A, empty, B, C, slot 1 takes B and the
    // now empty slot 2 takes C, so one pass is enough.
    for (size_t j = i + 1; j < n; ++j) {
      if (!HasChild(CartPos[j])) continue;
      hb::SceneObject* moved = CartPos[j]->child(0);
      moved->SetParent(slot, true);
      moved->transform.SetPosition(slot->transform.position());
      break;
    }
  }
  // Items already destroyed elsewhere (a customer's bag, a scene unload) leave the list.
  std::erase_if(cart, [](const hb::Ref<hb::SceneObject>& o) { return !o; });
  UpdateCartNumber();
}

void Cart::UpdateCartNumber() { inCart = int32_t(cart.size()); }

// Items already flying to a drop place are children of its slots and are not touched.
void Cart::Clear() {
  cart.clear();
  for (auto& slot : CartPos)
    if (HasChild(slot)) hb::Destroy(slot->child(0));
  UpdateCartNumber();
}

int32_t Cart::CountOf(int32_t id) const {
  return int32_t(std::count_if(cart.begin(), cart.end(), [id](const hb::Ref<hb::SceneObject>& o) {
    return o && Farm::ProductIdOf(o.get()) == id;
  }));
}

hb::TweenPtr Cart::ParabolicMovement(hb::SceneObject* object, hb::Vec3 target, float duration, float height,
                                     std::function<void()> onComplete) {
  // The leading :: selects the free function; without it the method would call itself.
  return ::ParabolicMovement(object, target, duration, height, std::move(onComplete));
}

void Cart::OnDisable() { EndTransfer(); }

void Cart::EndTransfer() {
  // A stopped routine never reaches its Unlock, so the lock is cleared by hand.
  StopAllRoutines();
  taking = false;
  objectUsingCart.clear();
}
