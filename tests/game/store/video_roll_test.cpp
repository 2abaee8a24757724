// The store's two video offers on the real screens: the video roll on the
// video page (a finished video credits one view to one locked video ball;
// the view that reaches the ball's count unlocks and wears it), and the
// coin video (a finished video over the store pays 20 flying coins of 25).
#include <gtest/gtest.h>

#include <numeric>

#include "game/flow/coinMover.h"
#include "tests/support/store_world.h"

namespace game {
namespace {

using test::shown;
using test::StoreWorld;

constexpr size_t kSelected = 0, kUnselected = 1, kLock = 2, kModel = 3, kBadge = 6;

std::string viewsLabel(StoreWorld& s, int ball) {
  return StoreWorld::textOf(s.tile(ball).child(kBadge));
}
AdWait& videoOffer(StoreWorld& s) { return *s.world->findObjectsOfType<AdWait>(true).front(); }
bool rolling(StoreWorld& s) { return s.camera().storeBackBtn->color().a != 1.0f; }

// The store's video button tapped and its video watched to the end.
void watchTheStoresVideo(StoreWorld& s) {
  AdWait& offer = videoOffer(s);
  ASSERT_TRUE(shown(offer.adBtn.get())) << "the video page's offer is ready";
  ASSERT_TRUE(s.tap(offer.adBtn.get()));
  ASSERT_EQ(s.videoAds.pending.size(), 1u) << "a video was asked";
  ASSERT_TRUE(s.videoAds.deliver(ShowResult::Finished));
}

// Every other video ball owned, so `ball` is the roll's one candidate.
TEST(StoreVideoRoll, ACreditedViewUnlocksTheBallOnlyWhenItReachesTheCount) {
  struct Case {
    const char* name;
    int ball;
    int viewsBefore;
    bool unlocks;
  };
  const Case cases[] = {
      {"the last view needed", 10, 1, true},
      {"a view short", 18, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld s;
    rt::PrefStore& p = s.prefs();
    for (int n = 10; n <= 18; ++n)
      if (n != c.ball) p.setString(ballKey(n), keys::kAvailable);
    p.setInt(adCountKey(ballKey(c.ball)), c.viewsBefore);
    p.setString(keys::kCurrentBall, "ball11");
    s.load();
    s.openStore();
    ASSERT_EQ(s.pager().currentPage, 1);
    const int needed = s.item(c.ball).AdCount;
    if (c.unlocks) {
      ASSERT_EQ(needed, c.viewsBefore + 1) << "the scene's count suits the case";
    } else {
      ASSERT_GT(needed, c.viewsBefore + 1) << "the scene's count suits the case";
    }
    EXPECT_EQ(viewsLabel(s, c.ball), std::to_string(c.viewsBefore) + "/" + std::to_string(needed));

    watchTheStoresVideo(s);
    EXPECT_EQ(p.getInt(adCountKey(ballKey(c.ball))), c.viewsBefore + 1);
    EXPECT_EQ(viewsLabel(s, c.ball), std::to_string(c.viewsBefore + 1) + "/" + std::to_string(needed));
    EXPECT_FALSE(rolling(s)) << "one candidate: credited at once";
    EXPECT_EQ(p.getInt(keys::kRequiredCoin), 100) << "a video roll leaves the price";
    EXPECT_EQ(p.getString(ballKey(c.ball)) == keys::kAvailable, c.unlocks);
    EXPECT_EQ(s.item(c.ball).isAvailable, c.unlocks);
    EXPECT_EQ(p.getString(keys::kCurrentBall), c.unlocks ? ballKey(c.ball) : "ball11");
    EXPECT_EQ(s.tileShows(c.ball, kSelected), c.unlocks);
    EXPECT_EQ(s.tileShows(c.ball, kLock), !c.unlocks);
    EXPECT_EQ(s.tileShows(c.ball, kBadge), !c.unlocks) << "the badge goes with the lock";
    EXPECT_FALSE(s.tileShows(c.ball, kUnselected));
    EXPECT_EQ(s.tileShows(11, kSelected), !c.unlocks);
    if (c.unlocks) {
      EXPECT_TRUE(s.tileShows(c.ball, kModel));
      EXPECT_TRUE(s.tileShows(11, kUnselected));
    }
    EXPECT_EQ(s.startsOf("finalSelectClip").size(), c.unlocks ? 1u : 0u);
  }
}

TEST(StoreVideoRoll, AFreshVideoPageRollsAndCreditsOneViewToOneBall) {
  StoreWorld s;
  s.load();
  s.openStore();
  s.flick(-300);  // from the coin page to the video page
  ASSERT_TRUE(s.settlePager());
  ASSERT_EQ(s.pager().currentPage, 1);
  watchTheStoresVideo(s);
  EXPECT_TRUE(rolling(s));
  EXPECT_EQ(s.camera().buyBtn->color().a, 1.0f) << "a video roll dims only the way back";
  const double started = s.world->time().time;
  ASSERT_TRUE(s.runUntil([&] { return !rolling(s); }, 4 * 60));
  const double rolled = s.world->time().time - started;
  EXPECT_GE(rolled, 2.0 - 1e-6);
  EXPECT_LE(rolled, 3.5 + StoreWorld::kFrame + 1e-6);

  int views = 0, credited = 0;
  for (int n = 10; n <= 18; ++n) {
    int v = s.prefs().getInt(adCountKey(ballKey(n)));
    views += v;
    if (v == 1) {
      credited = n;
      EXPECT_EQ(viewsLabel(s, n), "1/" + std::to_string(s.item(n).AdCount));
    }
    EXPECT_NE(s.prefs().getString(ballKey(n)), keys::kAvailable) << "no ball needs one view";
    EXPECT_TRUE(s.tileShows(n, kLock));
  }
  EXPECT_EQ(views, 1);
  EXPECT_NE(credited, 0);
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball1");
  EXPECT_EQ(videoOffer(s).askAdButton->color().a, 1.0f) << "given back by the credit";
}

TEST(StoreVideoRoll, OffTheVideoPageThereIsNoBallToRollFor) {
  StoreWorld s;
  s.load();
  s.openStore();
  ASSERT_EQ(s.pager().currentPage, 0);
  size_t errors = s.startsOf("netErrClip").size();
  s.camera().enableAdBasedBall();
  EXPECT_EQ(s.messagesUnder("store_"), std::vector<std::string>{"No More Balls"});
  EXPECT_EQ(s.startsOf("netErrClip").size(), errors + 1);
  EXPECT_FALSE(rolling(s));
  EXPECT_EQ(videoOffer(s).askAdButton->color().a, 1.0f);
  s.frames(30);
  EXPECT_TRUE(s.startsOf("randomCountClip").empty());
}

// The two rolls share their candidates and their pick: a random unlock
// pressed while a video roll runs (a swipe back to the coin page is quick
// enough) waits, and the video's view is credited as if nothing happened.
TEST(StoreVideoRoll, ARandomUnlockPressedDuringTheVideoRollIsToldToWait) {
  StoreWorld s;
  s.prefs().setInt(keys::kCoin, 1000);
  s.prefs().setString("ball12", keys::kAvailable);
  s.prefs().setString(keys::kCurrentBall, "ball12");
  s.load();
  s.openStore();
  watchTheStoresVideo(s);
  ASSERT_TRUE(rolling(s));
  s.flick(300);  // back to the coin page
  ASSERT_TRUE(s.settlePager());
  ASSERT_EQ(s.pager().currentPage, 0);
  ASSERT_TRUE(rolling(s)) << "the video roll still runs";

  ASSERT_TRUE(s.tap(&s.camera().buyBtn->object()));
  EXPECT_EQ(s.messagesUnder("store_"), std::vector<std::string>{"Please Wait"});
  EXPECT_EQ(s.prefs().getInt(keys::kRequiredCoin), 100);
  ASSERT_TRUE(s.runUntil([&] { return !rolling(s); }, 4 * 60));
  ASSERT_TRUE(
      s.runUntil([&] { return s.world->findObjectsOfType<coinMover>(true).empty(); }, 15 * 60));
  EXPECT_EQ(s.prefs().getInt(keys::kCoin), 1000 + 500) << "charged nothing; the video paid";
  int views = 0;
  for (int n = 10; n <= 18; ++n) views += s.prefs().getInt(adCountKey(ballKey(n)));
  EXPECT_EQ(views, 1) << "the video's view was credited";
  for (int n = 2; n <= 9; ++n) EXPECT_NE(s.prefs().getString(ballKey(n)), keys::kAvailable) << n;
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball12");
}

// The coin video: only a video watched to the end pays, on the frame after
// it ends, in 20 coins of 25 that fly into the counter.
TEST(StoreCoinVideo, AVideoWatchedToTheEndOverTheStorePaysFiveHundredCoins) {
  struct Case {
    const char* name;
    bool online;
    ShowResult result;
    bool asked;
    int paid;
  };
  const Case cases[] = {
      {"watched", true, ShowResult::Finished, true, 500},
      {"skipped", true, ShowResult::Skipped, true, 0},
      {"failed", true, ShowResult::Failed, true, 0},
      {"offline", false, ShowResult::Finished, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld s;
    s.prefs().setInt(keys::kCoin, 40);
    s.reachability.reachable = c.online;
    s.load();
    s.openStore();
    ASSERT_TRUE(s.tap(&s.camera().getCoinBtn->object()));
    EXPECT_EQ(s.videoAds.shows, c.asked ? 1 : 0);
    if (!c.online) {
      EXPECT_EQ(s.messagesUnder("store_"), std::vector<std::string>{"No Internet"});
      EXPECT_EQ(s.startsOf("netErrClip").size(), 1u);
    }
    if (c.asked) {
      ASSERT_TRUE(s.videoAds.deliver(c.result));
    }
    EXPECT_EQ(cameraFollow::isRewardedvideo, c.paid > 0);
    EXPECT_TRUE(s.world->findObjectsOfType<coinMover>(true).empty()) << "nothing before the frame";
    size_t spins = s.startsOf("spinWheelClip").size();

    s.frames(1);
    EXPECT_FALSE(cameraFollow::isRewardedvideo) << "taken by the frame";
    std::vector<coinMover*> coins = s.world->findObjectsOfType<coinMover>(true);
    EXPECT_EQ(coins.size(), c.paid > 0 ? 20u : 0u);
    rt::SceneObject* panel = test::findUnder(s.store(), "store_");
    for (coinMover* coin : coins) {
      EXPECT_EQ(coin->increaseValues, 25);
      EXPECT_EQ(coin->object().parent(), panel);
    }
    EXPECT_EQ(s.startsOf("spinWheelClip").size(), spins + (c.paid > 0 ? 1 : 0));

    ASSERT_TRUE(s.runUntil([&] { return s.world->findObjectsOfType<coinMover>(true).empty(); },
                           15 * 60));
    EXPECT_EQ(s.prefs().getInt(keys::kCoin), 40 + c.paid);
    EXPECT_EQ(s.camera().getCoinBtn->color().a, 1.0f);
  }
}

}  // namespace
}  // namespace game
