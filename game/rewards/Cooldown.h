// The shared mechanism of the five wall-clock cooldowns: the earliest local
// date-time at which the next reward may be given is stored under the
// member's key (in the form of game/core/date_binary.h); an absent or empty
// key stands for "now", so the reward is available at once; giving the
// reward stores now + the interval and saves the store at once.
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

class Cooldown {
 public:
  explicit Cooldown(std::string key) : key_(std::move(key)) {}
  const std::string& key() const { return key_; }

  // Local ticks of the next allowed time ("now" when absent, empty or not a
  // number; the last is logged once per key and rewritten at the next reset).
  int64_t nextRewardTime(rt::World& world) const;
  int64_t timeUntilReward(rt::World& world) const;
  bool canRewardNow(rt::World& world) const { return timeUntilReward(world) <= 0; }
  void resetNextReward(rt::World& world, const CooldownInterval& interval) const;
  void storeNextRewardTime(rt::World& world, int64_t localTicks) const;

 private:
  std::string key_;
};

// The countdown label of a duration: "{1:00}:{2:00}" (minutes and seconds,
// the hours not shown) or, with hours, "{0:00}:{1:00}:{2:00}". Components
// take the duration's sign; whole days are not part of the hours.
std::string formatCountdown(int64_t ticks, bool withHours);

}  // namespace game
