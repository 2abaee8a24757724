// What the four cooldown members with a display share: the class-wide
// Instance, the interval fields and the operations over the shared Cooldown.
// The ready test of the per-frame displays is made on Instance, not on the
// object that runs the code.
#pragma once

#include "game/rewards/Cooldown.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Text.h"

namespace game {

template <class Self>
class CooldownMember : public rt::Behaviour {
 public:
  static inline rt::Ref<Self> Instance;
  int rewardIntervalHours = 6;
  int rewardIntervalMinutes = 0;
  int rewardIntervalSeconds = 0;
  rt::Ref<rt::Text> timeDisplayText;

  void awake() override { claimInstance(Instance, static_cast<Self*>(this)); }

  int64_t GetNextRewardTime() { return cooldown().nextRewardTime(world()); }
  int64_t NextRewardTime() { return GetNextRewardTime(); }
  int64_t TimeUntilReward() { return cooldown().timeUntilReward(world()); }
  bool CanRewardNow() { return cooldown().canRewardNow(world()); }
  void ResetNextReward() { cooldown().resetNextReward(world()); }
  void StoreNextRewardTime(int64_t localTicks) {
    cooldown().storeNextRewardTime(world(), localTicks);
  }

 protected:
  // Whether the live Instance (or this one when there is none) is ready.
  bool instanceReady() {
    Self* live = Instance.get();
    return live ? live->CanRewardNow() : CanRewardNow();
  }
  int64_t instanceTimeLeft() {
    Self* live = Instance.get();
    return live ? live->TimeUntilReward() : TimeUntilReward();
  }
  void showCountdown(bool withHours) {
    if (rt::Text* t = timeDisplayText.get()) t->setText(formatCountdown(instanceTimeLeft(), withHours));
  }

 private:
  Cooldown cooldown() const {
    return Cooldown(Self::kKey, {rewardIntervalHours, rewardIntervalMinutes, rewardIntervalSeconds});
  }
};

}  // namespace game
