// AdWait: the cooldown of the store's video-ball offer on the video page.
#pragma once

#include "game/core/class_wide.h"
#include "game/rewards/cooldown_member.h"
#include "runtime/ui/Image.h"

namespace game {

class AdWait : public CooldownMember<AdWait> {
 public:
  static constexpr const char* kKey = "_NEXT_DAILY_REWARD_TIME";
  static constexpr const char* NextRewardTimePPK = kKey;
  static inline bool storeballadbool = false;  // video request flag
  static inline const bool classWide =
      ClassWide::keep("AdWait", {{"Instance", Instance}, {"storeballadbool", storeballadbool}});
  rt::Ref<rt::Image> askAdButton;  // white usable, alpha 0.5 greyed
  rt::Ref<rt::SceneObject> adBtn;
  rt::Ref<rt::SceneObject> timeDisplay;

  void update() override;
  void claimAd();
  void aftrBallAdRward();
  void forAdBasedBall();
};

}  // namespace game
