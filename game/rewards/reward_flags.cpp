#include "game/rewards/reward_flags.h"

#include "game/flow/UIManager.h"

namespace game {

void clearRequestFlags() {
  UIManager::doubleCoinRewardBool = false;
  UIManager::openChestRewarddBool = false;
  UIManager::chestCoinDoubleRewardBool = false;
}

void runRequestContinuations(rt::World& w) {
  UIManager* ui = w.findObjectOfType<UIManager>();
  if (!ui) return;
  if (UIManager::doubleCoinRewardBool) ui->afterDoubleCoinOnClearRewardAd();
  if (UIManager::openChestRewarddBool) ui->afterOpenChestAdReward();
  if (UIManager::chestCoinDoubleRewardBool) ui->afterChestCoinDoubleRewardAd();
}

}  // namespace game
