// The shared mechanism of the five wall-clock cooldowns: the earliest local
// date-time at which the next reward may be given is stored under the
// member's key (in the form of game/core/date_binary.h); an absent or empty
// key stands for "now", so the reward is available at once; giving the
// reward stores now + the interval and saves the store at once.
//
// A stored time more than one interval ahead of now was never written by this
// game at this time (the clock was set back after a reward, or the value was
// damaged): its first read rewrites it to now + the interval, saves it and
// says so on the log once. The reward is then never given early, and never
// locked for longer than one interval after the clock is put right. A wait of
// at most one interval is left exactly as stored.
#pragma once

#include <cstdint>
#include <string>

namespace rt {
class World;
}

namespace game {

inline constexpr int64_t kTicksPerMinute = 60LL * 10'000'000;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;

struct CooldownInterval {
  int hours = 6, minutes = 0, seconds = 0;
  int64_t ticks() const {
    return hours * kTicksPerHour + minutes * kTicksPerMinute + int64_t(seconds) * 10'000'000;
  }
};

// One member's cooldown: its key and its interval (by default the six hours
// of four of the five members).
class Cooldown {
 public:
  explicit Cooldown(std::string key, CooldownInterval interval = {})
      : key_(std::move(key)), interval_(interval) {}
  const std::string& key() const { return key_; }
  const CooldownInterval& interval() const { return interval_; }

  // Local ticks of the next allowed time ("now" when absent, empty or not a
  // number; the last is logged once per key and rewritten at the next reset).
  // A time more than the interval ahead is rewritten here (see above).
  int64_t nextRewardTime(rt::World& world) const;
  int64_t timeUntilReward(rt::World& world) const;
  bool canRewardNow(rt::World& world) const { return timeUntilReward(world) <= 0; }
  // Stores now + the interval.
  void resetNextReward(rt::World& world) const;
  void storeNextRewardTime(rt::World& world, int64_t localTicks) const;

 private:
  std::string key_;
  CooldownInterval interval_;
};

// The countdown label of a duration: "{1:00}:{2:00}" (minutes and seconds,
// the hours not shown) or, with hours, "{0:00}:{1:00}:{2:00}". Components
// take the duration's sign; whole days are not part of the hours.
std::string formatCountdown(int64_t ticks, bool withHours);

}  // namespace game
