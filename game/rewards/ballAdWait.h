// ballAdWait: the cooldown of the home screen's "Win a Ball" video offer,
// which opens the store on the video page and rolls a view for a video ball.
#pragma once

#include "game/core/class_wide.h"
#include "game/rewards/cooldown_member.h"

namespace game {

class ballAdWait : public CooldownMember<ballAdWait> {
 public:
  static constexpr const char* kKey = "BALLAD_NEXT_DAILY_REWARD_TIME";
  static constexpr const char* NextSpinRewardTime = kKey;
  static constexpr const char* kReadyText = "Win a Ball";
  static inline bool winball = false;  // video request flag
  static inline const bool classWide =
      ClassWide::keep("ballAdWait", {{"Instance", Instance}, {"winball", winball}});
  int checkBallInt = 0;

  void onEnable() override;
  void update() override;
  void claimAd();
  void aftrHomeAdForBall();
};

}  // namespace game
