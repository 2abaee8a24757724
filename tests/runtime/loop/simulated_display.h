// A display for pacing tests: its vsyncs come at a fixed rate, and the loop
// sees each one late or early by up to `jitter` seconds (a fixed
// pseudo-random pattern, so every run sees the same turns).
#pragma once

#include <cstdint>

namespace rt::test {

struct SimulatedDisplay {
  double hz = 60;
  double jitter = 0;

  // Real seconds of the loop's k-th turn (k >= 1) after the start at 0.
  double turnTime(int64_t k) const {
    uint64_t h = uint64_t(k) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    double unit = double(h % 2001) / 1000.0 - 1.0;  // -1 .. 1
    return double(k) / hz + jitter * unit;
  }
};

}  // namespace rt::test
