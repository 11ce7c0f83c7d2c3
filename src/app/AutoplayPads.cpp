#include "app/AutoplayPads.h"

#include <algorithm>

#include "app/Autoplay.h"
#include "game/core/GameManager.h"
#include "game/core/Unlock.h"
#include "platform/core/Engine.h"
#include "platform/physics/TriggerVolume.h"

namespace {

// A pad the player can step on now: shown, not opening, its volume on.
bool OnOffer(const Unlock* u) {
  if (!u || u->unlocked || u->opening || !u->load || !u->object()->activeInHierarchy()) return false;
  const hb::TriggerVolume* box = u->object()->GetComponent<hb::TriggerVolume>();
  return !box || box->enabled();
}

class PayPadGoal : public AutoplayGoal {
 public:
  std::string name() const override { return "pay into the offered pad"; }

  float Score(AutoplayBot&) override {
    pad_ = nullptr;
    GameManager* gm = GameManager::instance.get();
    if (!gm) return 0;
    float best = 0;
    for (Unlock* u : hb::FindAll<Unlock>()) {
      if (!OnOffer(u)) continue;
      float s = 0;
      if (u->unlockByRewardAd) {
        s = 4;  // a free hand, once an ad is ready
      } else if (gm->money >= u->remain) {
        s = 30;  // it opens now: nothing matters more
      } else if (gm->money >= kGoodPart * u->remain && gm->money >= 2.0f * float(gm->moneyPerPack)) {
        s = 5;
      }
      if (s > best) {
        best = s;
        pad_ = u;
      }
    }
    return best;
  }

  void Begin(AutoplayBot&) override { stood_ = 0; }

  bool Step(AutoplayBot& bot) override {
    Unlock* u = pad_.get();
    GameManager* gm = GameManager::instance.get();
    if (!u || !gm || u->unlocked || !u->object()->activeInHierarchy()) return true;
    if (!bot.WalkTo(AutoplayBot::VolumeCentre(u->object()), 0.4f)) return false;
    bot.Stop();
    stood_ += hb::Time::deltaTime();
    if (u->unlockByRewardAd) return stood_ > Unlock::kHoldSeconds + kAdPatience;
    // Paid off: the pad opens by itself. An empty purse ends the visit.
    return u->remain <= 0 || (gm->money <= 0 && stood_ > 0.5f);
  }

 private:
  static constexpr float kGoodPart = 0.6f;
  static constexpr float kAdPatience = 12;
  hb::Ref<Unlock> pad_;
  float stood_ = 0;
};

}  // namespace

void AddPadAutoplayGoals(AutoplayBot& bot) { bot.goals.push_back(std::make_unique<PayPadGoal>()); }
