#include "app/AutoplayShop.h"

#include <algorithm>

#include "app/Autoplay.h"
#include "game/checkout/Cashier.h"
#include "game/checkout/CashierWorkPlace.h"
#include "game/checkout/MoneyPiile.h"
#include "game/npc/AIController.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

namespace {

// Customers queued at a checkout, or on their way to its line.
int32_t Waiting(const Cashier* c) { return c ? std::max(0, c->inLine) : 0; }

// Staff the checkout with the longest line while nobody else does, until its
// line is empty.
class StaffCheckoutGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "stand at the checkout"; }

  float Score(AutoplayBot&) override {
    place_ = nullptr;
    int32_t most = 0;
    for (CashierWorkPlace* w : hb::FindAll<CashierWorkPlace>()) {
      Cashier* c = w->cashier.get();
      if (!c || !c->object()->CompareTag("Cashier")) continue;
      // A hired cashier at work serves the line already.
      if (c->cashierIsHere && !c->playerIsHere) continue;
      if (Waiting(c) > most) {
        most = Waiting(c);
        place_ = w;
      }
    }
    return place_ ? 6.0f + 2.0f * float(most) : 0.0f;
  }

  void Begin(AutoplayBot&) override {
    idle_ = 0;
    served_ = 0;
  }

  bool Step(AutoplayBot& bot) override {
    CashierWorkPlace* w = place_.get();
    Cashier* c = w ? w->cashier.get() : nullptr;
    if (!c) return true;
    if (!bot.WalkTo(AutoplayBot::VolumeCentre(w->object()), 0.35f)) return false;
    bot.Stop();
    // Stay while anyone is queued or paying; leave once the line has been
    // empty for a moment (the next customer may be a step away), or after a
    // stint long enough that the shelves and the pile want looking after.
    if (Waiting(c) == 0 && !c->isTaking)
      idle_ += hb::Time::deltaTime();
    else
      idle_ = 0;
    served_ += hb::Time::deltaTime();
    return idle_ > 1.5f || (served_ > kStint && !c->isTaking);
  }

 private:
  static constexpr float kStint = 15;
  hb::Ref<CashierWorkPlace> place_;
  float idle_ = 0, served_ = 0;
};

// Walk over the fullest money pile and stand there until it is empty.
class CollectMoneyGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "collect the money"; }

  float Score(AutoplayBot&) override {
    pile_ = nullptr;
    for (MoneyPiile* p : hb::FindAll<MoneyPiile>())
      if (p->currentQuantity > 0 && (!pile_ || p->currentQuantity > pile_->currentQuantity)) pile_ = p;
    if (!pile_) return 0;
    return 3.0f + pile_->currentQuantity / 8.0f;
  }

  void Begin(AutoplayBot&) override { stood_ = 0; }

  bool Step(AutoplayBot& bot) override {
    MoneyPiile* p = pile_.get();
    if (!p) return true;
    if (!bot.WalkTo(AutoplayBot::VolumeCentre(p->object()), 0.35f)) return p->currentQuantity <= 0;
    bot.Stop();
    stood_ += hb::Time::deltaTime();
    // A payment into the pile holds collection back; do not wait for it forever.
    return p->currentQuantity <= 0 || stood_ > 6.0f;
  }

 private:
  hb::Ref<MoneyPiile> pile_;
  float stood_ = 0;
};

}  // namespace

void AddShopAutoplayGoals(AutoplayBot& bot) {
  bot.goals.push_back(std::make_unique<StaffCheckoutGoal>());
  bot.goals.push_back(std::make_unique<CollectMoneyGoal>());
}
