#include "app/AutoplayPads.h"

#include <algorithm>
#include <map>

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
        // An ad that did not come through is tried again later, not at once.
        if (auto it = retryAt_.find(u); it != retryAt_.end() && hb::Time::time() < it->second) continue;
        s = 1.2f;  // a free hand, once an ad is ready; a thin shelf comes first
      } else if (gm->money >= u->remain) {
        s = 30;  // it opens now: nothing matters more
      } else if (gm->money >= std::min(kGoodPart * u->remain, kBankBelow) &&
                 gm->money >= 2.0f * float(gm->moneyPerPack)) {
        // Sales pay half once the purse holds 1000: what is saved for a dear
        // pad is kept in the pad, which holds it just as well.
        s = gm->money >= kBankBelow ? 12 : 5;
      }
      if (s > best) {
        best = s;
        pad_ = u;
      }
    }
    return best;
  }

  void Begin(AutoplayBot&) override {
    stood_ = 0;
    steppingOff_ = false;
  }

  bool Step(AutoplayBot& bot) override {
    Unlock* u = pad_.get();
    GameManager* gm = GameManager::instance.get();
    if (!u || !gm || u->unlocked || !u->object()->activeInHierarchy()) return true;
    const hb::Vec3 centre = AutoplayBot::VolumeCentre(u->object());
    if (steppingOff_) {
      // A new hold needs the player to leave the pad and come back.
      if (!bot.WalkTo(centre + hb::Vec3{0, 0, 3.5f}, 0.5f)) return false;
      return true;
    }
    if (!bot.WalkTo(centre, 0.4f)) return false;
    bot.Stop();
    stood_ += hb::Time::deltaTime();
    if (u->unlockByRewardAd) {
      if (stood_ <= Unlock::kHoldSeconds + kAdPatience) return false;
      retryAt_[u] = hb::Time::time() + kAdRetrySeconds;
      steppingOff_ = true;
      return false;
    }
    // Paid off: the pad opens by itself. An empty purse ends the visit.
    return u->remain <= 0 || (gm->money <= 0 && stood_ > 0.5f);
  }

 private:
  static constexpr float kGoodPart = 0.6f;
  static constexpr float kBankBelow = 700;
  static constexpr float kAdPatience = 12;
  static constexpr double kAdRetrySeconds = 45;
  bool steppingOff_ = false;
  std::map<const Unlock*, double> retryAt_;
  hb::Ref<Unlock> pad_;
  float stood_ = 0;
};

}  // namespace

void AddPadAutoplayGoals(AutoplayBot& bot) { bot.goals.push_back(std::make_unique<PayPadGoal>()); }
