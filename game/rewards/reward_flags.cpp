/*
 * Joins each request flag to the method that pays for it in one table, which both clearing and
 * paying walk. The flags are static members, so the stored pointers stay valid without any scene
 * object.
 */
#include "game/rewards/reward_flags.h"

#include "game/flow/UIManager.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/ballAdWait.h"

namespace game {

namespace {

// Calls `operation` on the scene's T; without one the flag stays as it is.
template <class T, void (T::*operation)()>
void payOn(rt::World& w) {
  if (T* receiver = w.findObjectOfType<T>()) (receiver->*operation)();
}

}  // namespace

// The array size must match the rows: a missing row would be filled with null pointers, which both
// loops would follow.
const std::array<VideoOffer, 6> kVideoOffers{{
    {"home video ball", &ballAdWait::winball, payOn<ballAdWait, &ballAdWait::aftrHomeAdForBall>},
    {"daily gift x2", &DailyRewardController::isboublereward,
     payOn<DailyRewardController, &DailyRewardController::afterDoubleDailyReward>},
    {"store video ball", &AdWait::storeballadbool, payOn<AdWait, &AdWait::aftrBallAdRward>},
    {"clear coins x2", &UIManager::doubleCoinRewardBool,
     payOn<UIManager, &UIManager::afterDoubleCoinOnClearRewardAd>},
    {"open chest", &UIManager::openChestRewarddBool,
     payOn<UIManager, &UIManager::afterOpenChestAdReward>},
    {"chest coins x2", &UIManager::chestCoinDoubleRewardBool,
     payOn<UIManager, &UIManager::afterChestCoinDoubleRewardAd>},
}};

void clearRequestFlags() {
  for (const VideoOffer& offer : kVideoOffers) *offer.requested = false;
}

// Each flag is read when its row is reached, so several set flags are paid in table order, and one
// set by an earlier continuation is paid in the same pass.
void runRequestContinuations(rt::World& w) {
  // Each continuation clears its own flag.
  for (const VideoOffer& offer : kVideoOffers)
    if (*offer.requested) offer.pay(w);
}

}  // namespace game
