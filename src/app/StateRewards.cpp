// Rewards members of the headless state summary: what the ads showed, spins
// finished and the boosts' seconds left.
#include <algorithm>

#include "app/StateSections.h"
#include "game/core/GameManager.h"
#include "game/rewards/FortuneWheelManager.h"
#include "platform/app/HouseAds.h"

// Reads the live counters and adds them to the caller's object. The ads and spins members are
// written on each call, with zeros when no ad system is found, while boosts appears only when a
// GameManager instance exists, so a reader must allow for its absence.
void WriteRewardsState(nlohmann::json& out) {
  if (auto* house = hb::Engine::Get().FindSystem<hb::ads::HouseAds>()) {
    const auto& s = house->stats;
    out["ads"] = {{"interstitialShown", s.interstitialShown},
                  {"rewardedShown", s.rewardedShown},
                  {"rewardsEarned", s.rewardsEarned},
                  {"bannerShown", house->bannerShown()}};
  } else {
    out["ads"] = {{"interstitialShown", 0}, {"rewardedShown", 0}, {"rewardsEarned", 0}, {"bannerShown", false}};
  }
  int32_t spins = 0;
  for (const FortuneWheelManager* w : hb::FindAll<FortuneWheelManager>(true)) spins += w->spinsFinished;
  out["spins"] = spins;
  // Timers are clamped at zero: one that ran down to -0.01 is reported as 0.
  if (const GameManager* gm = GameManager::instance.get())
    out["boosts"] = {{"income", Short(std::max(0.0f, gm->incomeBoostTime))},
                     {"speed", Short(std::max(0.0f, gm->speedBoostTime))}};
}
