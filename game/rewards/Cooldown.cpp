/*
 * Converts between the text stored under a cooldown's key and local ticks, and compares the result
 * with the clock. The ready test and the remaining time both go through nextRewardTime(), which
 * repairs a time too far ahead as it reads. Both writes, the repair and the reset after a reward,
 * go through storeNextRewardTime().
 */
#include "game/rewards/Cooldown.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "game/core/date_binary.h"
#include "game/core/services.h"
#include "game/core/wall_clock.h"
#include "runtime/platform/Preferences.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

// Uses the platform's clock when one is set, otherwise one static SystemClock, so the returned
// reference stays valid after the call.
const WallClock& clockOf(rt::World& world) {
  static SystemClock systemClock;
  WallClock* c = platform(world).clock;
  return c ? *c : systemClock;
}

void warnOnce(rt::World& world, const std::string& key, const std::string& text) {
  static std::set<std::string> warned;
  // insert() reports false for a key already in the set, so displays that read every frame log a
  // bad value once per key, even if the text changes later.
  if (!warned.insert(key).second) return;
  world.log().warning("cooldown \"" + key + "\" holds \"" + text +
                      "\", which is not a stored time: the reward counts as ready and the "
                      "value is rewritten when it is next given");
}

// A wait as a person reads it: "400 days 3 h 0 min 0 s", "6 h 0 min 5 s".
std::string describeWait(int64_t ticks) {
  // For example, 90,061 seconds becomes "1 day 1 h 1 min 1 s".
  int64_t seconds = ticks / kTicksPerSecond;
  int64_t days = seconds / 86'400;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%lld h %lld min %lld s", static_cast<long long>(seconds / 3600 % 24),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return days ? std::to_string(days) + (days == 1 ? " day " : " days ") + buf : std::string(buf);
}

std::string twoDigits(int64_t v) {
  char buf[32];
  // The sign is written apart from the digits because %02lld counts it in the width: -5 would give
  // "-5" instead of "-05".
  if (v < 0)
    std::snprintf(buf, sizeof buf, "-%02lld", static_cast<long long>(-v));
  else
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

}  // namespace

int64_t Cooldown::nextRewardTime(rt::World& world) const {
  const WallClock& clock = clockOf(world);
  std::string text = prefs(world).getString(key_, "");
  const int64_t now = clock.localNowTicks();
  if (text.empty()) return now;
  auto binary = parseBinary(text);
  if (!binary) {
    warnOnce(world, key_, text);
    return now;
  }
  const int64_t next = decodeToLocalTicks(*binary, clock);
  const int64_t interval = interval_.ticks();
  // Times in the past give a negative difference and are returned as stored. With six hours, a
  // time 5 hours ahead stands and one 7 hours ahead is replaced. The max() keeps a negative
  // interval from rejecting past times.
  if (next - now <= std::max<int64_t>(interval, 0)) return next;
  world.log().warning("cooldown \"" + key_ + "\" ends " + describeWait(next - now) +
                      " from now, more than its interval of " + describeWait(interval) +
                      " (the clock was set back, or the value is damaged): it ends one interval "
                      "from now instead");
  // The new time must be stored, not just returned: otherwise the next read would again answer now
  // + interval, and the wait would never run down.
  storeNextRewardTime(world, now + interval);
  return now + interval;
}

int64_t Cooldown::timeUntilReward(rt::World& world) const {
  // The clock is read a second time here, so an empty key gives zero or slightly less as time
  // moves on. This is why canRewardNow() tests for <= 0.
  return nextRewardTime(world) - clockOf(world).localNowTicks();
}

void Cooldown::resetNextReward(rt::World& world) const {
  storeNextRewardTime(world, clockOf(world).localNowTicks() + interval_.ticks());
}

void Cooldown::storeNextRewardTime(rt::World& world, int64_t localTicks) const {
  rt::Preferences& store = prefs(world);
  store.setString(key_, formatBinary(encodeLocalDateTime(localTicks, clockOf(world))));
  store.save();
}

// Division truncates towards zero, so part seconds are dropped. 3 h 5 min 9 s gives "03:05:09"
// with hours and "05:09" without; minus 5 seconds gives "00:-05".
std::string formatCountdown(int64_t ticks, bool withHours) {
  int64_t hours = (ticks / kTicksPerHour) % 24;
  int64_t minutes = (ticks / kTicksPerMinute) % 60;
  int64_t seconds = (ticks / 10'000'000) % 60;
  std::string ms = twoDigits(minutes) + ":" + twoDigits(seconds);
  return withHours ? twoDigits(hours) + ":" + ms : ms;
}

}  // namespace game
