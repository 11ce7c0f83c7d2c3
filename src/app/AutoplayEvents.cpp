#include "app/AutoplayEvents.h"

#include <algorithm>

#include "app/Autoplay.h"
#include "game/core/GameManager.h"
#include "game/events/ZombieManager.h"
#include "game/goods/Cart.h"
#include "game/goods/Stack.h"
#include "game/player/PlayerControl.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/ui/Button.h"

namespace {

// Presses a shown button the way a tap would.
bool Press(hb::SceneObject* o) {
  if (!o || !o->activeInHierarchy()) return false;
  hb::Button* b = o->GetComponent<hb::Button>();
  return b && b->Click();
}

// Walk into a zone and press the button its contact shows. A zone entered
// before the button could be offered is left and entered again.
class ZoneButtonGoal : public AutoplayGoal {
 public:
  void Begin(AutoplayBot&) override {
    inside_ = 0;
    stepOut_ = false;
  }

 protected:
  // Walks to `centre`; presses `button` once it shows. True once pressed.
  bool Approach(AutoplayBot& bot, hb::Vec3 centre, hb::SceneObject* button) {
    if (stepOut_) {
      if (bot.WalkTo(centre + hb::Vec3{0, 0, 6}, 0.8f)) stepOut_ = false;
      return false;
    }
    if (!bot.WalkTo(centre, 0.8f)) return false;
    bot.Stop();
    if (Press(button)) return true;
    inside_ += hb::Time::deltaTime();
    if (inside_ > 1.5f) {
      inside_ = 0;
      stepOut_ = true;
    }
    return false;
  }

 private:
  float inside_ = 0;
  bool stepOut_ = false;
};

PlayerControl* ParkedCar() {
  for (PlayerControl* pc : hb::FindAll<PlayerControl>(true))
    if (pc->car && !pc->enabled()) return pc;
  return nullptr;
}

// From level 3, with a lot of goods waiting on the piles, drive the car: the
// other goals then carry through it (it is the player while driven).
class DriveCarGoal : public ZoneButtonGoal {
 public:
  std::string name() const override { return "drive the delivery car"; }

  float Score(AutoplayBot& bot) override {
    GameManager* gm = GameManager::instance.get();
    PlayerControl* walker = bot.Player();
    car_ = ParkedCar();
    if (!gm || !walker || walker->car || !car_ || gm->level <= 2 || gm->truckTime > 0) return 0;
    int32_t waiting = 0;
    for (Stack* s : hb::FindAll<Stack>()) waiting += std::max(0, s->currentQuantity);
    return waiting >= kManyGoods ? 14.0f : 0.0f;
  }

  bool Step(AutoplayBot& bot) override {
    UIManager* ui = UIManager::instance.get();
    PlayerControl* car = car_.get();
    if (!car || !ui) return true;
    if (car->enabled()) return true;  // aboard
    hb::SceneObject* offer = ui->CarUI.get();
    hb::SceneObject* drive = offer ? offer->FindChild("Drive") : nullptr;
    // After Drive the character flies to the seat; the goal ends once aboard.
    Approach(bot, car->transform().position(), drive);
    return false;
  }

 private:
  static constexpr int32_t kManyGoods = 12;
  hb::Ref<PlayerControl> car_;
};

// While driving with fuel to spare, fill the car at the fullest pile: that is
// what the car is for. What is still aboard when the fuel runs out is sold.
class LoadCarGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "load the delivery car"; }

  float Score(AutoplayBot& bot) override {
    GameManager* gm = GameManager::instance.get();
    PlayerControl* pc = bot.Player();
    pile_ = nullptr;
    if (!gm || !pc || !pc->car || gm->truckTime < kFuelToSpare || !pc->cart) return 0;
    Cart* c = pc->cart.get();
    if (int32_t(c->cart.size()) >= std::min<int32_t>(gm->maxCart, int32_t(c->CartPos.size()))) return 0;
    for (Stack* s : hb::FindAll<Stack>())
      if (s->currentQuantity >= 4 && (!pile_ || s->currentQuantity > pile_->currentQuantity)) pile_ = s;
    return pile_ ? 11.0f : 0.0f;
  }

  void Begin(AutoplayBot&) override { waited_ = 0; }

  bool Step(AutoplayBot& bot) override {
    PlayerControl* pc = bot.Player();
    Stack* pile = pile_.get();
    if (!pc || !pc->car || !pile || pile->currentQuantity <= 0) return true;
    if (!bot.WalkTo(AutoplayBot::VolumeCentre(pile->object()), 0.8f)) return false;
    bot.Stop();
    if (!pc->cart->taking) waited_ += hb::Time::deltaTime();
    return waited_ > 1.0f;
  }

 private:
  static constexpr float kFuelToSpare = 40;
  hb::Ref<Stack> pile_;
  float waited_ = 0;
};

// While the zombie drains the money, walk up to it and press its button.
class SleepZombieGoal : public ZoneButtonGoal {
 public:
  std::string name() const override { return "put the zombie to sleep"; }

  float Score(AutoplayBot&) override {
    ZombieManager* z = ZombieManager::instance.get();
    GameManager* gm = GameManager::instance.get();
    if (!z || !gm || z->isPaused || gm->money < kWorthIt) return 0;
    return 9.0f + std::min(gm->money, 500.0f) / 100.0f;
  }

  bool Step(AutoplayBot& bot) override {
    ZombieManager* z = ZombieManager::instance.get();
    UIManager* ui = UIManager::instance.get();
    if (!z || !ui || z->isPaused) return true;
    return Approach(bot, AutoplayBot::VolumeCentre(z->object()), ui->ZombieButton.get()) || z->isPaused;
  }

 private:
  static constexpr float kWorthIt = 10;
};

}  // namespace

void AddEventsAutoplayGoals(AutoplayBot& bot) {
  bot.goals.push_back(std::make_unique<DriveCarGoal>());
  bot.goals.push_back(std::make_unique<LoadCarGoal>());
  bot.goals.push_back(std::make_unique<SleepZombieGoal>());
}

bool PressThroughMenus(hb::Engine& engine) {
  // The consent panel's Accept, then the menu's start control; each is
  // pressed only while it shows.
  for (const char* name : {"AcceptButton", "StartButton"})
    if (Press(engine.FindByName(name))) {
      hb::Log::Info(std::string("autoplay: pressed ") + name);
      return true;
    }
  return false;
}
