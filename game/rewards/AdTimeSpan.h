// AdTimeSpan: the cooldown that spaces out interstitial advertisements.
#pragma once

#include "game/core/class_wide.h"
#include "game/rewards/Cooldown.h"
#include "runtime/scene/World.h"

namespace game {

// Keeps no time of its own: the stored value under NextSpinRewardTime is the state, and each call
// builds a Cooldown from the interval fields, so a changed field counts from the next call. With
// the defaults, ResetNextReward() blocks for 65 seconds.
class AdTimeSpan : public rt::Behaviour {
 public:
  static inline rt::Ref<AdTimeSpan> Instance;
  static inline const bool classWide = ClassWide::keep("AdTimeSpan", {{"Instance", Instance}});
  static constexpr const char* NextSpinRewardTime = "Ad_TimeSpan_TIME";
  int IntervalHours = 0;
  int IntervalMinutes = 1;
  int IntervalSeconds = 5;

  void awake() override { claimInstance(Instance, this); }

  int64_t GetNextRewardTime() { return cooldown().nextRewardTime(world()); }
  int64_t TimeUntilReward() { return cooldown().timeUntilReward(world()); }
  // This test can write to the preferences: a stored time further ahead than the interval is
  // rewritten while it is being read.
  bool CanShowAdNow() { return cooldown().canRewardNow(world()); }
  void ResetNextReward() { cooldown().resetNextReward(world()); }
  void StoreNextRewardTime(int64_t localTicks) { cooldown().storeNextRewardTime(world(), localTicks); }
  void claimAd() { ResetNextReward(); }

 private:
  Cooldown cooldown() const {
    return Cooldown(NextSpinRewardTime, {IntervalHours, IntervalMinutes, IntervalSeconds});
  }
};

}  // namespace game
