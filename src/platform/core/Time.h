#pragma once
// The frame clock. Scaled time stops at time scale 0; unscaled time does not.
// Inside a fixed step, deltaTime() is the fixed step (0.02 s).
#include <cstdint>

namespace hb {

struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double time = 0;          // scaled seconds since start
  double unscaledTime = 0;  // unscaled seconds since start
  double realtime = 0;      // wall-clock seconds since start (fixed step in headless runs)
  uint64_t frameCount = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  bool inFixedStep = false;
};

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static uint64_t frameCount();
};

}  // namespace hb
