/*
 * Static flags remember which offer asked for a video, so its outcome can be routed without a
 * pointer to that offer.
 */
#include "game/rewards/reward_flags.h"

#include "game/flow/UIManager.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/ballAdWait.h"

namespace game {

// A flag left standing after a skipped video would be rewarded by the next one that finishes.
void clearRequestFlags() {
  ballAdWait::winball = false;
  DailyRewardController::isboublereward = false;
  AdWait::storeballadbool = false;
  UIManager::doubleCoinRewardBool = false;
  UIManager::openChestRewarddBool = false;
  UIManager::chestCoinDoubleRewardBool = false;
}

void runRequestContinuations(rt::World& w) {
  // Each continuation clears its own flag.
  if (ballAdWait::winball)
    if (auto* offer = w.findObjectOfType<ballAdWait>()) offer->aftrHomeAdForBall();
  if (DailyRewardController::isboublereward)
    if (auto* gift = w.findObjectOfType<DailyRewardController>()) gift->afterDoubleDailyReward();
  if (AdWait::storeballadbool)
    if (auto* offer = w.findObjectOfType<AdWait>()) offer->aftrBallAdRward();
  // Only the last three flags need the UIManager, so its absence does not hold back the offers
  // above.
  UIManager* ui = w.findObjectOfType<UIManager>();
  if (!ui) return;
  if (UIManager::doubleCoinRewardBool) ui->afterDoubleCoinOnClearRewardAd();
  if (UIManager::openChestRewarddBool) ui->afterOpenChestAdReward();
  if (UIManager::chestCoinDoubleRewardBool) ui->afterChestCoinDoubleRewardAd();
}

}  // namespace game
