// DailyRewardController: the daily gift panel (50 coins, or 100 by video) on
// its six-hour cooldown, and the home gift button's countdown. The gift is
// paid once: from COLLECT on, the doubling button is dimmed (alpha 0.5) and
// ignored, and a doubling video that finishes afterwards pays nothing.
#pragma once

#include "game/core/class_wide.h"
#include "game/rewards/cooldown_member.h"

namespace game {

class DailyRewardController : public CooldownMember<DailyRewardController> {
 public:
  static constexpr const char* kKey = "OVARO_NEXT_DAILY_REWARD_TIME";
  static constexpr const char* NextRewardTimePPK = kKey;
  static inline bool isboublereward = false;  // video request flag
  static inline const bool classWide = ClassWide::keep(
      "DailyRewardController", {{"Instance", Instance}, {"isboublereward", isboublereward}});
  rt::Ref<rt::SceneObject> giftBtn;  // child 0 its countdown, child 1 its ready mark
  rt::Ref<rt::SceneObject> rewardCanvas;
  rt::Ref<rt::SceneObject> noThanks, adBtn, continueBtn, valTxt;

  void awake() override;
  void update() override;
  void opnGiftCanvas();
  void CollectReward();
  void doubleReward();
  void afterDoubleDailyReward();
  void continueToBack();
  void animWait();
  void disableRewardCanvas();
  void ResetNextRewardTime() { ResetNextReward(); }
  // The plain gift was collected in this showing of the panel.
  bool collected() const;

 private:
  void payGift(int value);
};

}  // namespace game
