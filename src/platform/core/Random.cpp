/*
 * Draws every random value from one shared state. The ranges and the circle all go through
 * NextU32, so one extra call anywhere shifts every later result for that seed.
 */
#include "platform/core/Random.h"

namespace hb {

uint32_t Random::s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x6A09E667u};

static uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = uint32_t(a);
  s_[1] = uint32_t(a >> 32);
  s_[2] = uint32_t(b);
  s_[3] = uint32_t(b >> 32);
  // An all-zero state would yield zeros forever, since the steps only shift, rotate and xor.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

static inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint32_t Random::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened first because hi - lo can exceed an int.
  uint32_t span = uint32_t(int64_t(hi) - int64_t(lo));
  // Rejection keeps every value equally likely.
  uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
  uint32_t r;
  // For a span of 10 the limit is 4294967290; the few draws from there up would favour low
  // remainders.
  do r = NextU32();
  while (r >= limit);
  return int(int64_t(lo) + int64_t(r % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 so both 0 and 1 can come out.
  return float(NextU32() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

Vec2 Random::InsideUnitCircle() {
  // Points in the square's corners are redrawn, which keeps the density even.
  for (;;) {
    float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f);
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

}  // namespace hb
