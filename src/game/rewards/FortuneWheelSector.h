#pragma once
// One sector of a fortune wheel: its weight in the draw and the reward its
// stop runs (the scene binds it to the wheel's RewardCoins with the sector's
// prize number).
#include <functional>

struct FortuneWheelSector {
  float Probability = 100;
  std::function<void()> RewardCallback;
};
