/*
 * Converts the system clock to ticks counted from year 1 and gets the time-zone offset from the C
 * library.
 */
#include "game/core/wall_clock.h"

#include <chrono>
#include <ctime>

namespace game {

int64_t SystemClock::utcNowTicks() const {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

int64_t SystemClock::utcOffsetTicks(int64_t utcTicks) const {
  std::time_t t = std::time_t((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
  std::tm local{};
  // A failed conversion gives offset 0, so local time then equals UTC.
  if (!localtime_r(&t, &local)) return 0;
  return int64_t(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace game
