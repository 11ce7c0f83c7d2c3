#include "app/AutoplayFarm.h"

#include <algorithm>
#include <unordered_map>

#include "app/Autoplay.h"
#include "game/core/GameManager.h"
#include "game/farm/FarmSlot.h"
#include "game/goods/Cart.h"
#include "game/goods/Goods.h"
#include "game/goods/MatPlace.h"
#include "game/goods/Shelf.h"
#include "game/goods/Stack.h"
#include "game/player/PlayerControl.h"
#include "platform/core/Engine.h"

namespace {

Cart* PlayerCart(AutoplayBot& bot) {
  PlayerControl* pc = bot.Player();
  return pc ? pc->cart.get() : nullptr;
}

bool PileHasRoom(const FarmSlot* f) {
  const Stack* s = f->stack.get();
  return !s || s->currentQuantity < s->stackLimit;
}

// The material of a place the player carries, or 0.
int32_t CarriedMaterial(const FarmSlot* f, const Cart* cart) {
  if (!cart) return 0;
  for (int32_t id : f->materialsNeeded)
    if (cart->CountOf(id) > 0) return id;
  return 0;
}

// A factory still has room on its drop table.
bool TrayHasRoom(const FarmSlot* f) {
  const MatPlace* m = f->matPlace.get();
  return m && m->currentQuantity < int32_t(m->pos.size());
}

// The most a farm goal is worth against the shop's: below staffing a till
// with a customer waiting (10) and stocking an empty shelf (10).
constexpr float kFarmCeiling = 9.0f;
constexpr float kHungryCeiling = 11.0f;

// Whether the player standing here now would get something done.
bool Workable(const FarmSlot* f, const Cart* cart) {
  if (f->workingFarmer) return false;
  // Feed on the back is better in a pen or a factory than on the stack, even
  // while what comes out has nowhere to go yet.
  if (f->isFactory) return CarriedMaterial(f, cart) != 0 && TrayHasRoom(f);
  if (f->farmStatus == 0 && !f->materialsNeeded.empty() && CarriedMaterial(f, cart) != 0) return true;
  // Goods nobody can shelve or use yet would only clog the stack.
  if (!GoodsHaveAUse(f->productID)) return false;
  if (f->farmStatus == 2) return PileHasRoom(f);
  if (f->farmStatus == 0) return f->materialsNeeded.empty() || CarriedMaterial(f, cart) != 0;
  return false;
}

// A pile (or the player's stack) holds goods for a shelf that has room for them.
bool GoodsWaitForAShelf(const Cart* cart) {
  for (Stack* p : hb::FindAll<Stack>()) {
    const Shelf* shelf = p->shelf.get();
    if (!shelf || !p->productToShow || shelf->currentQuantity >= int32_t(shelf->pos.size())) continue;
    if (p->currentQuantity >= 4 || (cart && cart->CountOf(p->productToShow->id) > 0)) return true;
  }
  return false;
}

// Stand on the nearest place where standing still gets work done, until the
// place moves on (planted, fed, harvested) or the stack has nothing left to give.
class WorkFarmGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "work the farm"; }

  float Score(AutoplayBot& bot) override {
    place_ = nullptr;
    Cart* cart = PlayerCart(bot);
    const hb::Vec3 at = bot.PlayerPosition();
    float bestScore = 0;
    const float now = float(hb::Time::time());
    for (FarmSlot* f : hb::FindAll<FarmSlot>()) {
      if (!Workable(f, cart)) {
        waitingSince_.erase(f);
        continue;
      }
      const float since = waitingSince_.try_emplace(f, now).first->second;
      const float d = bot.Distance2D(at, f->transform().position());
      // A place that has waited long gets its turn even when it lies far out.
      const float score = Worth(f) - d * 0.02f + (now - since) * 0.1f;
      if (score > bestScore) {
        bestScore = score;
        place_ = f;
      }
    }
    if (!place_) return 0;
    // Goods waiting on a pile for a shelf with room go first: the shop earns,
    // the farm only feeds it.
    // The wait orders the farm's places among themselves; against the shop's
    // goals the farm stays below a customer waiting at the till.
    // Feed on the back for the chosen place is not held back by the shelves.
    const bool feeding = CarriedMaterial(place_.get(), cart) != 0;
    return GoodsWaitForAShelf(cart) && !feeding ? std::min(0.5f, bestScore) : std::clamp(bestScore, 0.5f, kFarmCeiling);
  }

  void Begin(AutoplayBot&) override {
    stood_ = 0;
    if (FarmSlot* f = place_.get()) {
      status_ = f->farmStatus;
      harvests_ = f->harvests;
      lastProduct_ = f->productID;
    }
  }

  bool Step(AutoplayBot& bot) override {
    FarmSlot* f = place_.get();
    Cart* cart = PlayerCart(bot);
    if (!f || !cart) return true;
    if (stood_ == 0 && !Workable(f, cart) && f->workingFarmer.get() != bot.Player()->object()) return true;
    const hb::Vec3 spot = f->isCattle ? f->transform().position() : AutoplayBot::VolumeCentre(f->object());
    if (stood_ == 0 && !bot.WalkTo(spot, f->isCattle ? 0.6f : 0.35f)) return false;
    bot.Stop();
    stood_ += hb::Time::deltaTime();
    if (f->isFactory) {
      // Feed until the stack has none of the material left or the table is full.
      return stood_ > 0.3f && ((CarriedMaterial(f, cart) == 0 && !cart->taking) || !TrayHasRoom(f) || stood_ > 8);
    }
    return f->farmStatus != status_ || f->harvests != harvests_ || stood_ > 6.0f;
  }

 private:
  // What working a place is worth now: ready goods first, then feeding, then
  // planting; goods whose shelf runs low are wanted more, a pile that is
  // nearly full less, and the product worked last time a little less, so the
  // bot goes round all of the farm instead of the one field next to the shop.
  float Worth(const FarmSlot* f) const {
    float w = f->farmStatus == 2 ? 7.0f : f->isFactory || f->isCattle ? 6.8f : 6.2f;
    if (const Stack* pile = f->stack.get()) {
      if (pile->currentQuantity >= pile->stackLimit - 4) w -= 1.0f;
      if (const Shelf* shelf = pile->shelf.get(); shelf && shelf->currentQuantity <= 2) w += 1.0f;
    }
    if (f->productID == lastProduct_) w -= 1.2f;
    return w;
  }

  hb::Ref<FarmSlot> place_;
  // When each workable place was first seen waiting. Places are keys only,
  // never followed; a new place at a freed address merely inherits a wait.
  std::unordered_map<const FarmSlot*, float> waitingSince_;
  int32_t status_ = 0, harvests_ = 0, lastProduct_ = 0;
  float stood_ = 0;
};

// Whether a place is waiting for its input: a pen or plot still to be fed,
// a factory whose table is empty.
bool Hungry(const FarmSlot* f) {
  if (f->materialsNeeded.empty() || f->workingFarmer) return false;
  return f->isFactory ? TrayHasRoom(f) && f->matPlace->currentQuantity == 0 : f->farmStatus == 0;
}

bool Needs(const FarmSlot* f, int32_t id) {
  return std::find(f->materialsNeeded.begin(), f->materialsNeeded.end(), id) != f->materialsNeeded.end();
}

// Feed a hungry pen or an empty factory: fill the stack at the feed's pile,
// then carry it to every place that waits for it. One goal for the whole
// trip, or the feed would end up on the shelf the moment the stack is full.
class FeedGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "fetch feed"; }

  float Score(AutoplayBot& bot) override {
    pile_ = nullptr;
    Cart* cart = PlayerCart(bot);
    GameManager* gm = GameManager::instance.get();
    if (!cart || int32_t(cart->cart.size()) >= (gm ? gm->maxCart : 10)) return 0;
    const float now = float(hb::Time::time());
    float longest = -1;
    for (FarmSlot* f : hb::FindAll<FarmSlot>()) {
      if (!Hungry(f) || CarriedMaterial(f, cart) != 0 || !GoodsHaveAUse(f->productID)) {
        hungrySince_.erase(f);
        continue;
      }
      const float waited = now - hungrySince_.try_emplace(f, now).first->second;
      if (waited <= longest) continue;
      // The place that has waited longest, if its feed is to be had.
      for (int32_t id : f->materialsNeeded)
        for (Stack* s : hb::FindAll<Stack>())
          if (s->productToShow && s->productToShow->id == id && s->currentQuantity >= 2) {
            pile_ = s;
            material_ = id;
            longest = waited;
          }
    }
    // The longer an animal or a factory has waited for its feed, the sooner it
    // comes; one left hungry for a minute comes even before a bare shelf.
    return pile_ ? std::min(kHungryCeiling, 5.5f + longest * 0.1f) : 0.0f;
  }

  void Begin(AutoplayBot&) override {
    waited_ = 0;
    stood_ = 0;
    place_ = nullptr;
    fetched_ = false;
  }

  bool Step(AutoplayBot& bot) override {
    Cart* cart = PlayerCart(bot);
    if (!cart) return true;
    if (!fetched_) {
      Stack* s = pile_.get();
      if (!s) return true;
      if (!bot.WalkTo(AutoplayBot::VolumeCentre(s->object()), 0.5f)) return false;
      bot.Stop();
      if (!cart->taking) waited_ += hb::Time::deltaTime();
      if (waited_ <= 0.8f && s->currentQuantity > 0) return false;
      fetched_ = true;
    }
    if (cart->CountOf(material_) == 0 && !cart->taking) return true;
    FarmSlot* f = place_.get();
    if (!f || (!Hungry(f) && stood_ == 0)) {
      f = NearestHungry(bot);
      place_ = f;
      stood_ = 0;
      if (!f) return true;  // nobody else wants it: what is left goes to its shelf
      status_ = f->farmStatus;
    }
    const hb::Vec3 spot = f->isCattle ? f->transform().position() : AutoplayBot::VolumeCentre(f->object());
    if (stood_ == 0 && !bot.WalkTo(spot, f->isCattle ? 0.6f : 0.35f)) return false;
    bot.Stop();
    stood_ += hb::Time::deltaTime();
    // Fed (the pen moved on, the tray took what it could) or given up on.
    const bool fed = f->isFactory ? !TrayHasRoom(f) || (stood_ > 1.0f && !cart->taking && cart->CountOf(material_) == 0)
                                  : f->farmStatus != status_;
    if (fed || stood_ > 6.0f) {
      place_ = nullptr;
      stood_ = 0;
      if (f->isFactory && !fed) return true;
    }
    return false;
  }

 private:
  FarmSlot* NearestHungry(AutoplayBot& bot) const {
    FarmSlot* best = nullptr;
    float bestD = 0;
    const hb::Vec3 at = bot.PlayerPosition();
    for (FarmSlot* f : hb::FindAll<FarmSlot>()) {
      if (!Hungry(f) || !Needs(f, material_)) continue;
      const float d = bot.Distance2D(at, f->transform().position());
      if (!best || d < bestD) {
        best = f;
        bestD = d;
      }
    }
    return best;
  }

  hb::Ref<Stack> pile_;
  hb::Ref<FarmSlot> place_;
  int32_t material_ = 0, status_ = 0;
  bool fetched_ = false;
  std::unordered_map<const FarmSlot*, float> hungrySince_;  // keys only, as in WorkFarmGoal
  float waited_ = 0, stood_ = 0;
};

}  // namespace

void AddFarmAutoplayGoals(AutoplayBot& bot) {
  bot.goals.push_back(std::make_unique<WorkFarmGoal>());
  bot.goals.push_back(std::make_unique<FeedGoal>());
}
