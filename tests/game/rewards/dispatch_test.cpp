/*
 * Checks how the answer to a rewarded video is routed to whoever asked for it, and how videos and
 * interstitials share one spacing. An offer asks by raising a static flag and calling ShowAd; the
 * fake video service keeps the request in `pending` until the test calls deliver with a result.
 * That result then clears the raised flags, and a finished one also pays them or picks a route by
 * the screen that is set. The last tests drive the interstitial controller against the fake clock.
 */
#include <gtest/gtest.h>

#include "game/core/pref_keys.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/services/AdsCotroller.h"
#include "game/services/demoads.h"
#include "game/store/cameraFollow.h"
#include "tests/support/game_scene_parts.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

// Members are initialised in declaration order, and ui, ads and span are all built from g, so g
// has to stay first.
struct DispatchTest : ::testing::Test {
  test::GameWorld g;
  UIManager& ui = test::addUiParts(*g.world);
  demoads& ads = g.world->createObject("demoads").addComponent<demoads>();
  AdTimeSpan& span = g.world->createObject("span").addComponent<AdTimeSpan>();

  void SetUp() override { g.frames(1); }
};

TEST_F(DispatchTest, ResultArrivesLaterAndNotInsideTheRequest) {
  UIManager::doubleCoinRewardBool = true;
  ads.ShowAd();
  EXPECT_TRUE(UIManager::doubleCoinRewardBool) << "nothing is paid inside the request";
  EXPECT_EQ(g.videoAds.pending.size(), 1u);
}

TEST_F(DispatchTest, SkippedOrFailedVideoClearsTheSixFlagsAndPaysNothing) {
  for (ShowResult r : {ShowResult::Skipped, ShowResult::Failed}) {
    // All six flags are raised again on each pass because the previous result has cleared them;
    // otherwise the Failed pass would prove nothing.
    ballAdWait::winball = DailyRewardController::isboublereward = AdWait::storeballadbool = true;
    UIManager::doubleCoinRewardBool = UIManager::openChestRewarddBool = true;
    UIManager::chestCoinDoubleRewardBool = true;
    ads.ShowAd();
    ASSERT_TRUE(g.videoAds.deliver(r));
    EXPECT_FALSE(ballAdWait::winball || DailyRewardController::isboublereward ||
                 AdWait::storeballadbool || UIManager::doubleCoinRewardBool ||
                 UIManager::openChestRewarddBool || UIManager::chestCoinDoubleRewardBool);
    EXPECT_TRUE(test::coinValues(*g.world).empty());
  }
  // The log is read once after the loop because it holds the messages of both passes.
  EXPECT_TRUE(g.world->log().contains("Video failed to show"));
  EXPECT_TRUE(g.world->log().contains("The player skipped the video - DO NOT REWARD!"));
}

TEST_F(DispatchTest, FinishedVideoOnTheStoreScreenTakesTheStoreRoute) {
  // Setting storeCanvas is what selects the store route. The two flags checked below tell the
  // routes apart: isRewardedvideo for the store, isafterads for continuing after a fail.
  ui.storeCanvas = &g.world->createObject("store");
  ads.ShowAd();
  ASSERT_TRUE(g.videoAds.deliver(ShowResult::Finished));
  EXPECT_TRUE(cameraFollow::isRewardedvideo);
  EXPECT_FALSE(UIManager::isafterads);
}

TEST_F(DispatchTest, FinishedVideoOnTheFailScreenContinuesOnTheNextFrame) {
  ui.ovrCanvas = &g.world->createObject("fail");
  ads.ShowAd();
  ASSERT_TRUE(g.videoAds.deliver(ShowResult::Finished));
  EXPECT_TRUE(UIManager::isafterads);
  g.frames(1);
  EXPECT_FALSE(UIManager::isafterads) << "consumed by the next frame";
}

TEST_F(DispatchTest, NoContentShowsNothingAndKeepsTheInterstitialCooldown) {
  g.videoAds.hasContent = false;
  ads.ShowAd();
  EXPECT_EQ(g.videoAds.shows, 0);
  // Only a request that really shows a video delays the next interstitial, so a refused one leaves
  // it available.
  EXPECT_TRUE(span.CanShowAdNow());
}

// An offer asked while no video can show is forgotten: the next finished
// video pays only the offer that asked for it.
TEST_F(DispatchTest, ARequestThatGotNoVideoIsNotPaidByALaterOne) {
  g.videoAds.hasContent = false;
  UIManager::openChestRewarddBool = true;  // the chest's offer asks
  ads.ShowAd();
  EXPECT_FALSE(UIManager::openChestRewarddBool) << "nothing will answer it";
  g.videoAds.hasContent = true;
  UIManager::doubleCoinRewardBool = true;  // then the clear's doubling asks
  ads.ShowAd();
  ASSERT_TRUE(g.videoAds.deliver(ShowResult::Finished));
  EXPECT_FALSE(UIManager::doubleCoinRewardBool) << "paid";
  EXPECT_EQ(g.prefs().getInt(keys::kChestReward), 0) << "the chest was not opened by it";
}

// A video shown and not yet answered answers every offer tapped meanwhile:
// their requests wait for its result, which pays them all.
TEST_F(DispatchTest, OffersTappedBeforeOneResultAreAllPaidByIt) {
  UIManager::doubleCoinRewardBool = true;
  ads.ShowAd();
  ASSERT_EQ(g.videoAds.shows, 1);
  // As in the previous test no new video can show, but here a result is still pending. That
  // pending result is why the second request keeps its flag instead of losing it at once.
  g.videoAds.hasContent = false;  // the video is still on
  UIManager::openChestRewarddBool = true;
  ads.ShowAd();
  EXPECT_EQ(g.videoAds.shows, 1);
  EXPECT_TRUE(UIManager::openChestRewarddBool) << "the result still to come answers it";
  EXPECT_TRUE(UIManager::doubleCoinRewardBool);
  ASSERT_TRUE(g.videoAds.deliver(ShowResult::Finished));
  EXPECT_FALSE(UIManager::doubleCoinRewardBool);
  EXPECT_FALSE(UIManager::openChestRewarddBool);
  EXPECT_EQ(g.prefs().getInt(keys::kChestReward), 1) << "the chest opened by the same video";

  // Skipped instead: both are cleared, and nothing waits any more.
  g.videoAds.hasContent = true;
  UIManager::doubleCoinRewardBool = true;
  ads.ShowAd();
  g.videoAds.hasContent = false;
  UIManager::openChestRewarddBool = true;
  ads.ShowAd();
  ASSERT_TRUE(g.videoAds.deliver(ShowResult::Skipped));
  EXPECT_FALSE(UIManager::doubleCoinRewardBool || UIManager::openChestRewarddBool);
  // The skipped result has emptied the queue, so this request has neither a video nor a result to
  // wait for and its flag drops inside ShowAd.
  UIManager::openChestRewarddBool = true;
  ads.ShowAd();
  EXPECT_FALSE(UIManager::openChestRewarddBool) << "no result to wait for: forgotten";
}

// On the fake clock the calls fall at 0 s (shown), 0 s again (refused), 64 s (refused) and 65 s
// (shown), so the limit is inclusive: exactly 65 s is enough.
TEST_F(DispatchTest, InterstitialsAtMostOncePer65SecondsAndNotAfterAVideo) {
  auto& controller = g.world->createObject("ads").addComponent<AdsCotroller>();
  g.frames(1);
  ASSERT_EQ(AdsCotroller::instance.get(), &controller);
  AdsCotroller::ShowAds(*g.world);
  AdsCotroller::ShowAds(*g.world);
  EXPECT_EQ(g.ads.interstitialsShown, 1);
  g.clock.advanceSeconds(64);
  AdsCotroller::ShowAds(*g.world);
  EXPECT_EQ(g.ads.interstitialsShown, 1);
  g.clock.advanceSeconds(1);
  AdsCotroller::ShowAds(*g.world);
  EXPECT_EQ(g.ads.interstitialsShown, 2);
  // A rewarded video asked for 10 s before a game over suppresses its interstitial.
  g.clock.advanceSeconds(65);
  // The 65 s just added make an interstitial due again, so the refusal 10 s later can only come
  // from this video. Without that advance the previous interstitial would explain it as well.
  ads.ShowAd();
  g.clock.advanceSeconds(10);
  AdsCotroller::ShowAds(*g.world);
  EXPECT_EQ(g.ads.interstitialsShown, 2);
}

TEST_F(DispatchTest, ASecondControllerRemovesItself) {
  auto& first = g.world->createObject("ads").addComponent<AdsCotroller>();
  // The first controller needs its frame before the second is created, so that it already holds
  // `instance` when the duplicate arrives.
  g.frames(1);
  rt::SceneObject& again = g.world->createObject("ads again");
  again.addComponent<AdsCotroller>();
  // The duplicate is destroyed during the next frame, which leaves `again` dangling. The Ref turns
  // false instead, so only it may be used afterwards.
  rt::Ref<rt::SceneObject> ref(&again);
  g.frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(AdsCotroller::instance.get(), &first);
  AdsCotroller::ShowAds_banner();
  EXPECT_EQ(g.ads.bannersShown, 1) << "the first controller's banner still works";
}

}  // namespace
}  // namespace game
