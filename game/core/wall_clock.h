// Wall-clock time for the cooldowns, in 100-nanosecond ticks since
// 0001-01-01 00:00:00, with the device's time-zone rules. Injected so tests
// can move the clock and change the time zone.
#pragma once

#include <cstdint>

namespace game {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Ticks from 0001-01-01 to the Unix epoch 1970-01-01.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t utcNowTicks() const = 0;
  // Offset of local time from UTC at the given UTC instant (daylight saving
  // included), in ticks.
  virtual int64_t utcOffsetTicks(int64_t utcTicks) const = 0;

  int64_t localNowTicks() const {
    int64_t utc = utcNowTicks();
    return utc + utcOffsetTicks(utc);
  }
};

// The machine's clock and time zone (the TZ environment variable applies).
class SystemClock final : public WallClock {
 public:
  int64_t utcNowTicks() const override;
  int64_t utcOffsetTicks(int64_t utcTicks) const override;
};

}  // namespace game
