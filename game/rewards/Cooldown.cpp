/*
 * Keeps a cooldown as one due time, stored as text under its key. Resetting adds the interval to
 * the present time and saves the encoded result; reading decodes it back to local ticks, and the
 * time left is the difference from now. All of it uses the same clock, the platform's if it has
 * one.
 */
#include "game/rewards/Cooldown.h"

#include <cstdio>
#include <set>

#include "game/core/date_binary.h"
#include "game/core/services.h"
#include "game/core/wall_clock.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

const WallClock& clockOf(rt::World& world) {
  static SystemClock systemClock;
  WallClock* c = platform(world).clock;
  return c ? *c : systemClock;
}

void warnOnce(rt::World& world, const std::string& key, const std::string& text) {
  static std::set<std::string> warned;
  // insert reports whether the key is new, so each key is logged once per run even if it is read
  // every frame.
  if (!warned.insert(key).second) return;
  world.log().warning("cooldown \"" + key + "\" holds \"" + text +
                      "\", which is not a stored time: the reward counts as ready and the "
                      "value is rewritten when it is next given");
}

std::string twoDigits(int64_t v) {
  char buf[32];
  // The sign is written apart from the digits to keep two of them: -5 gives "-05", where a plain
  // %02lld would give "-5".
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
  // A missing entry counts as due now, so a first-time player does not have to wait.
  if (text.empty()) return clock.localNowTicks();
  auto binary = parseBinary(text);
  if (!binary) {
    warnOnce(world, key_, text);
    return clock.localNowTicks();
  }
  return decodeToLocalTicks(*binary, clock);
}

// The result falls below zero once the due time has passed.
int64_t Cooldown::timeUntilReward(rt::World& world) const {
  return nextRewardTime(world) - clockOf(world).localNowTicks();
}

void Cooldown::resetNextReward(rt::World& world, const CooldownInterval& interval) const {
  storeNextRewardTime(world, clockOf(world).localNowTicks() + interval.ticks());
}

void Cooldown::storeNextRewardTime(rt::World& world, int64_t localTicks) const {
  rt::PrefStore& store = prefs(world);
  store.setString(key_, formatBinary(encodeLocalDateTime(localTicks, clockOf(world))));
  store.save();
}

// Each part is a remainder, so whole days drop out: 25 hours shows 01 in the hours place. 3,725
// seconds gives "01:02:05" with hours and "02:05" without.
std::string formatCountdown(int64_t ticks, bool withHours) {
  int64_t hours = (ticks / kTicksPerHour) % 24;
  int64_t minutes = (ticks / kTicksPerMinute) % 60;
  int64_t seconds = (ticks / 10'000'000) % 60;
  std::string ms = twoDigits(minutes) + ":" + twoDigits(seconds);
  return withHours ? twoDigits(hours) + ":" + ms : ms;
}

}  // namespace game
