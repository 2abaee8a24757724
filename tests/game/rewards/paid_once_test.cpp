// Each reward is paid once, and a request that got no video pays nothing
// later: the real play scene and its screens on the real simulated ad
// networks, with videos that finish, skip, fail or never fill.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "game/autoplay/screen_reading.h"
#include "game/core/ball_keys.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/store/storeScroll.h"
#include "tests/game/rewards/real_ads_play.h"
#include "tests/support/game_scene_parts.h"

namespace game {
namespace {

using rt::AdMode;

const char* modeName(AdMode m) { return rt::adModeName(m).data(); }

int videoViews(rt::PrefStore& store) {
  int views = 0;
  for (int n = 10; n <= 18; ++n) views += store.getInt(adCountKey(ballKey(n)));
  return views;
}

struct Gift {
  test::RealAdsPlay& p;
  DailyRewardController& gift() { return *p.world->findObjectOfType<DailyRewardController>(); }
  rt::SceneObject* collect() { return gift().noThanks.get(); }
  rt::SceneObject* twice() { return gift().adBtn.get(); }
  float twiceAlpha() { return twice()->getComponent<rt::Image>()->color().a; }
  bool open() {
    if (!p.tap(gift().giftBtn.get())) return false;
    p.frames(30);  // the panel slides in
    return isShown(p.ui().rewardCanvas);
  }
  std::string stored() { return p.prefs().getString(keys::kDailyGiftTime); }
};

// COLLECT takes the plain gift; the doubling button is dimmed from then on
// and its tap asks for no video, whatever the network would do.
TEST(PaidOnce, AfterCollectTheGiftsDoublingIsDimmedAndIgnored) {
  for (AdMode mode : {AdMode::Finish, AdMode::Skip, AdMode::Fail, AdMode::NoFill}) {
    SCOPED_TRACE(modeName(mode));
    test::RealAdsPlay p(mode, 1);
    p.load();
    ASSERT_TRUE(p.untilVideoReady() || mode == AdMode::NoFill);
    Gift g{p};
    int coins = p.prefs().getInt(keys::kCoin);
    ASSERT_TRUE(g.open());
    EXPECT_EQ(g.twiceAlpha(), 1.0f);
    ASSERT_TRUE(p.tap(g.collect()));
    std::string cooldown = g.stored();
    EXPECT_FALSE(cooldown.empty()) << "collecting restarts the cooldown";
    EXPECT_EQ(g.twiceAlpha(), 0.5f) << "dimmed from COLLECT on";
    ASSERT_TRUE(isShown(g.twice())) << "it stays on the panel until the panel goes";
    ASSERT_TRUE(p.tap(g.twice()));  // the player tries it anyway
    EXPECT_EQ(p.ads().videoShowCount(), 0) << "no video is asked for";
    EXPECT_FALSE(DailyRewardController::isboublereward);
    EXPECT_FALSE(p.ads().isCardShown());
    ASSERT_TRUE(p.settleCoins());
    p.frames(120);
    EXPECT_FALSE(isShown(p.ui().rewardCanvas)) << "the panel closed";
    EXPECT_EQ(p.prefs().getInt(keys::kCoin) - coins, 50);
    EXPECT_EQ(g.stored(), cooldown) << "restarted once";
  }
}

// The doubling video pays 100 instead of 50 when it finishes; otherwise it
// pays nothing and leaves both choices, and the plain gift is still 50.
TEST(PaidOnce, TheGiftIsDoubledOnlyByAFinishedVideoAndPaidOnce) {
  struct Case {
    AdMode mode;
    bool videoShown;
    int paidByVideo;
  };
  for (Case c : {Case{AdMode::Finish, true, 100}, Case{AdMode::Skip, true, 0},
                 Case{AdMode::Fail, false, 0}, Case{AdMode::NoFill, false, 0}}) {
    SCOPED_TRACE(modeName(c.mode));
    test::RealAdsPlay p(c.mode, 1);
    p.load();
    ASSERT_TRUE(p.untilVideoReady() || c.mode == AdMode::NoFill);
    Gift g{p};
    int coins = p.prefs().getInt(keys::kCoin);
    ASSERT_TRUE(g.open());
    ASSERT_TRUE(p.tap(g.twice()));
    EXPECT_EQ(p.ads().isVideoShown(), c.videoShown);
    ASSERT_TRUE(p.untilCardDown());
    p.frames(3);
    EXPECT_FALSE(DailyRewardController::isboublereward) << "no request is left over";
    ASSERT_TRUE(p.settleCoins());
    EXPECT_EQ(p.prefs().getInt(keys::kCoin) - coins, c.paidByVideo);
    if (c.paidByVideo > 0) {
      EXPECT_FALSE(isShown(g.collect())) << "only the continue button remains";
      EXPECT_FALSE(isShown(g.twice()));
      EXPECT_TRUE(isShown(g.gift().continueBtn));
      continue;
    }
    EXPECT_TRUE(g.stored().empty()) << "the cooldown stays";
    ASSERT_TRUE(isShown(g.collect()));
    EXPECT_EQ(g.twiceAlpha(), 1.0f) << "both choices are left";
    ASSERT_TRUE(p.tap(g.collect()));
    ASSERT_TRUE(p.settleCoins());
    EXPECT_EQ(p.prefs().getInt(keys::kCoin) - coins, 50);
  }
}

// The case players met: the doubling asked while no video could show kept
// its request, and the next finished video (the store's free coins) paid it
// on top (500 + 100) and restarted the gift's cooldown again.
TEST(PaidOnce, AnOfferAskedWithoutAVideoIsNotPaidByTheNextOne) {
  test::RealAdsPlay p(AdMode::NoFill, 1);
  p.load();
  Gift g{p};
  int coins = p.prefs().getInt(keys::kCoin);
  // No fill: Win a Ball and then the gift's doubling show nothing.
  ASSERT_TRUE(p.tap(&p.world->findObjectOfType<ballAdWait>()->object()));
  EXPECT_FALSE(p.ads().isCardShown());
  EXPECT_FALSE(ballAdWait::winball);
  ASSERT_TRUE(g.open());
  ASSERT_TRUE(p.tap(g.twice()));
  EXPECT_FALSE(p.ads().isCardShown());
  EXPECT_FALSE(DailyRewardController::isboublereward);
  ASSERT_TRUE(p.tap(g.collect()));
  ASSERT_TRUE(p.settleCoins());
  p.frames(120);
  std::string giftCooldown = g.stored();
  std::string ballCooldown = p.prefs().getString(keys::kHomeBallAdTime);

  p.ads().setMode(AdMode::Finish);  // videos fill from now on
  ASSERT_TRUE(p.untilVideoReady());
  ASSERT_TRUE(p.tap("store"));
  p.frames(30);
  ASSERT_TRUE(isShown(p.ui().storeCanvas));
  ASSERT_TRUE(p.tap(&p.camera().getCoinBtn->object()));
  ASSERT_TRUE(p.ads().isVideoShown());
  ASSERT_TRUE(p.untilCardDown());
  p.frames(3);
  ASSERT_TRUE(p.settleCoins(15 * 60));
  EXPECT_EQ(p.prefs().getInt(keys::kCoin) - coins, 50 + 500) << "the gift once, the store's coins";
  EXPECT_EQ(g.stored(), giftCooldown) << "the gift's cooldown was not restarted by the video";
  EXPECT_EQ(p.prefs().getString(keys::kHomeBallAdTime), ballCooldown);
  EXPECT_EQ(videoViews(p.prefs()), 0) << "no ball view rolled for Win a Ball";
}

// Paid twice on purpose: the store's own video-ball offer, finished over
// the store, pays the ball view and the store's coins by video.
TEST(PaidOnce, TheStoresVideoBallPaysItsViewAndTheCoinsOnlyWhenFinished) {
  struct Case {
    AdMode mode;
    int views, coins;
  };
  for (Case c : {Case{AdMode::Finish, 1, 500}, Case{AdMode::Skip, 0, 0},
                 Case{AdMode::Fail, 0, 0}, Case{AdMode::NoFill, 0, 0}}) {
    SCOPED_TRACE(modeName(c.mode));
    test::RealAdsPlay p(c.mode, 1);
    p.load();
    ASSERT_TRUE(p.untilVideoReady() || c.mode == AdMode::NoFill);
    int coins = p.prefs().getInt(keys::kCoin);
    ASSERT_TRUE(p.tap("store"));
    p.frames(30);
    auto* pager = p.world->findObjectOfType<storeScroll>();
    ASSERT_NE(pager, nullptr);
    pager->LerpToPage(1);
    ASSERT_TRUE(p.runUntil([&] { return !pager->lerp; }, 120));
    p.frames(1);
    AdWait* offer = p.world->findObjectOfType<AdWait>();
    ASSERT_TRUE(offer && offer->adBtn && offer->adBtn->activeSelf());
    ASSERT_TRUE(p.tap(offer->adBtn.get()));
    ASSERT_TRUE(p.untilCardDown());
    p.frames(3);
    EXPECT_FALSE(AdWait::storeballadbool);
    // The roll of the won view runs a few seconds before the view is stored.
    p.frames(6 * 60);
    ASSERT_TRUE(p.settleCoins(15 * 60));
    EXPECT_EQ(videoViews(p.prefs()), c.views);
    EXPECT_EQ(p.prefs().getInt(keys::kCoin) - coins, c.coins);
  }
}

}  // namespace
}  // namespace game
