#pragma once
// The one seedable random source. Integer ranges include the lower bound and
// exclude the upper (an empty range gives the lower bound); real ranges include
// both bounds. The generator is our own (xoshiro128**) so a seed gives the same
// sequence on every compiler and standard library.
#include <cstdint>

#include "platform/core/Math.h"

namespace hb {

class Random {
 public:
  static void Seed(uint64_t seed);
  static int Range(int lo, int hiExclusive);
  static float Range(float lo, float hi);
  static float Value();  // 0..1 inclusive
  static Vec2 InsideUnitCircle();
  static uint32_t NextU32();

 private:
  static uint32_t s_[4];
};

}  // namespace hb
