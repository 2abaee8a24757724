#include "runtime/scene/Random.h"

namespace rt {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;
}  // namespace

void Random::setSeed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  nextU32();
  state_ += seed;
  nextU32();
}

uint32_t Random::nextU32() {
  uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  auto xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  auto rot = uint32_t(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::intRange(int a, int b) {
  if (b <= a) return a;
  uint64_t span = uint64_t(int64_t(b) - int64_t(a));
  // Rejection sampling keeps every value equally likely.
  uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  uint64_t r;
  do {
    r = nextU32();
  } while (r >= limit);
  return int(int64_t(a) + int64_t(r % span));
}

float Random::value01() {
  // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
  return float(nextU32() >> 8) / float((1u << 24) - 1u);
}

float Random::floatRange(float a, float b) {
  float t = value01();
  float v = a + (b - a) * t;
  // Rounding must not step outside the closed range.
  if (a <= b) {
    if (v < a) v = a;
    if (v > b) v = b;
  }
  return v;
}

}  // namespace rt
