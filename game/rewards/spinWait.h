// spinWait: the cooldown of the fortune wheel's free turn and the home
// screen's wheel button ("Claim" when ready).
#pragma once

#include "game/core/class_wide.h"
#include "game/rewards/cooldown_member.h"

namespace game {

class spinWait : public CooldownMember<spinWait> {
 public:
  static constexpr const char* kKey = "SPIN_NEXT_DAILY_REWARD_TIME";
  static constexpr const char* NextSpinRewardTime = kKey;
  static constexpr const char* kReadyText = "Claim";
  static inline const bool classWide = ClassWide::keep("spinWait", {{"Instance", Instance}});

  void update() override;
  // The home screen's wheel button: opens the wheel screen when ready.
  void claimAd();
};

}  // namespace game
