// A wall clock that tests set by hand, with a fixed UTC offset that can be
// changed to simulate moving to another time zone.
#pragma once

#include "game/core/wall_clock.h"

namespace game::test {

class FakeClock : public WallClock {
 public:
  int64_t utc = 639'000'000'000'000'000;  // late 2025
  int64_t offset = 0;
  int64_t utcNowTicks() const override { return utc; }
  int64_t utcOffsetTicks(int64_t) const override { return offset; }
  void advanceSeconds(int64_t s) { utc += s * kTicksPerSecond; }
  void setOffsetHours(int h) { offset = int64_t(h) * 3600 * kTicksPerSecond; }
};

}  // namespace game::test
