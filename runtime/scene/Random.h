// The one seedable random generator of a World (PCG32), with the game's draws:
// an integer draw in [a, b) that yields a when b <= a, and a float draw that is
// uniform over the closed range [a, b]. Same seed, same sequence, on every
// machine (no standard-library distributions, whose output is not portable).
#pragma once

#include <cstdint>

namespace rt {

class Random {
 public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  uint32_t nextU32();
  // Uniform integer from a to b - 1; a when b <= a.
  int intRange(int a, int b);
  // Uniform float over [a, b], both ends included.
  float floatRange(float a, float b);
  // Uniform float over [0, 1].
  float value01();

 private:
  uint64_t state_ = 0;
  uint64_t seed_ = 0;
};

}  // namespace rt
