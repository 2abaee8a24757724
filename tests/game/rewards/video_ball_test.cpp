// The two video-ball offers on the real screens: the home screen's "Win a
// Ball" and the store's video offer on its video page. Each finished video
// credits one view to a locked video ball (10..18) by a roll; the store's
// offer is also paid by the store's coin route, as any video finished over
// the store is.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "game/core/ball_keys.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "game/store/StoreManager.h"
#include "game/store/storeScroll.h"
#include "tests/support/game_scene_parts.h"
#include "tests/support/screens_play.h"

namespace game {
namespace {

// Both ends are inclusive, which makes nine video balls.
constexpr int kFirstVideoBall = 10;
constexpr int kLastVideoBall = 18;

// The views each video ball has had, ball10 first.
std::vector<int> videoViews(rt::PrefStore& store) {
  std::vector<int> views;
  for (int n = kFirstVideoBall; n <= kLastVideoBall; ++n)
    views.push_back(store.getInt(adCountKey(ballKey(n))));
  return views;
}
int sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

bool showsNoInternet(rt::World& w) {
  for (rt::Text* t : w.findObjectsOfType<rt::Text>())
    if (t->text() == "No Internet") return true;
  return false;
}

// The helpers dereference scene objects, so they may be used only after SetUp has loaded the
// scene.
struct VideoBallOffers : ::testing::Test {
  test::ScreensPlay s;
  void SetUp() override { s.load(); }

  ballAdWait* homeOffer() { return s.world->findObjectOfType<ballAdWait>(); }
  rt::SceneObject& store() { return *s.ui().storeCanvas; }
  rt::Image& backButton() { return *s.camera().storeBackBtn; }
  // The roll is over once the store's back button is usable again.
  bool waitForTheRoll() {
    // Gives up after 360 frames and returns false. It looks only at the button's alpha, so calling
    // it before the roll has dimmed the button would return at once; both tests run at least one
    // frame after the result first.
    return s.runUntil([&] { return backButton().color().a == 1.0f; }, 6 * 60);
  }
};

TEST_F(VideoBallOffers, WinABallOpensTheStoreOnTheVideoPageAndRollsOneView) {
  ballAdWait* offer = homeOffer();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(s.textOf(offer->timeDisplayText), ballAdWait::kReadyText) << "a fresh profile";
  EXPECT_TRUE(offer->object().child(0)->activeSelf()) << "the ready mark";

  ASSERT_TRUE(s.tap(&offer->object()));
  EXPECT_TRUE(ballAdWait::winball);
  ASSERT_EQ(s.videoAds.pending.size(), 1u);
  // The request stays in `pending` over these frames, which shows that the store opens on the
  // result and not on the tap.
  s.frames(5);
  EXPECT_FALSE(store().activeSelf()) << "nothing happens before the video ends";

  ASSERT_TRUE(s.videoAds.deliver(ShowResult::Finished));
  EXPECT_FALSE(ballAdWait::winball);
  EXPECT_TRUE(store().activeSelf());
  EXPECT_FALSE(s.ui().frontCanvas->activeSelf());
  EXPECT_FALSE(cameraFollow::isRewardedvideo)
      << "the store opened after the video: its coin route is not paid";

  s.frames(2);
  EXPECT_FALSE(offer->CanRewardNow()) << "the home offer's cooldown restarted with the roll";
  auto* pager = s.world->findObjectOfType<storeScroll>();
  ASSERT_NE(pager, nullptr);
  // Pages count from 0, so 1 is the second page, the same index LerpToPage takes in the store
  // test.
  EXPECT_EQ(pager->currentPage, 1);
  EXPECT_TRUE(pager->pageObj->child(1)->activeSelf()) << "the video page's panel";
  EXPECT_LT(backButton().color().a, 1.0f) << "the roll runs";
  ASSERT_TRUE(waitForTheRoll());

  std::vector<int> views = videoViews(s.prefs());
  EXPECT_EQ(sum(views), 1) << "one view for one ball";
  // The roll may pick any locked ball, so the test finds the winner from the stored counts.
  // Exactly one entry equal to 1 also guarantees that the find below does not return end().
  EXPECT_EQ(std::count(views.begin(), views.end(), 1), 1);
  // The index is turned back into a ball number: a 1 at index 3 means ball 13.
  int won = int(std::find(views.begin(), views.end(), 1) - views.begin()) + kFirstVideoBall;
  rt::SceneObject* tile = s.world->find(ballKey(won));
  ASSERT_NE(tile, nullptr);
  auto* item = tile->getComponent<StoreManager>();
  // The badge is reached by position, so reordering a tile's children breaks this line even when
  // the badge is right.
  rt::Text* badge = tile->child(6)->child(0)->getComponent<rt::Text>();
  EXPECT_EQ(badge->text(), "1/" + std::to_string(item->AdCount));
  EXPECT_NE(s.prefs().getString(ballKey(won)), keys::kAvailable) << "one view unlocks no ball";
  EXPECT_TRUE(test::coinValues(*s.world).empty()) << "no coins for the home offer";

  ASSERT_TRUE(s.tap(&backButton().object()));
  EXPECT_FALSE(store().activeSelf());
  // Six hours are 21600 s; one second later 21599 s remain, which is 5:59:59, and the label leaves
  // out the 5. The frame after the advance lets the label refresh.
  s.clock.advanceSeconds(1);
  s.frames(1);
  EXPECT_EQ(s.textOf(offer->timeDisplayText), "59:59") << "six hours less a second, no hours";
  EXPECT_FALSE(offer->object().child(0)->activeSelf());
}

TEST_F(VideoBallOffers, TheStoresOfferPaysABallViewAndTheStoresCoinRoute) {
  ASSERT_TRUE(s.tap("store"));
  ASSERT_TRUE(store().activeSelf());
  s.frames(30);
  auto* pager = s.world->findObjectOfType<storeScroll>();
  ASSERT_NE(pager, nullptr);
  pager->LerpToPage(1);  // where a swipe to the video page ends
  // The page glides over several frames and `lerp` drops when it arrives. The offer is looked up
  // only after that and one more frame, when the page's panel is showing.
  ASSERT_TRUE(s.runUntil([&] { return !pager->lerp; }, 120));
  s.frames(1);
  AdWait* offer = s.world->findObjectOfType<AdWait>();
  ASSERT_NE(offer, nullptr) << "the video page's panel shows the offer";
  ASSERT_TRUE(offer->adBtn && offer->adBtn->activeSelf());

  ASSERT_TRUE(s.tap(offer->adBtn.get()));
  EXPECT_TRUE(AdWait::storeballadbool);
  // Read before the result is delivered, so that the difference at the end contains every coin
  // this video brings.
  int before = s.prefs().getInt(keys::kCoin);
  ASSERT_TRUE(s.videoAds.deliver(ShowResult::Finished));
  EXPECT_FALSE(AdWait::storeballadbool);
  EXPECT_TRUE(cameraFollow::isRewardedvideo) << "finished over the store";
  EXPECT_TRUE(test::coinValues(*s.world).empty()) << "the coins come on the next frame";
  s.frames(1);
  // Twenty pieces of 25 make the 500 coins checked at the end.
  EXPECT_EQ(test::coinValues(*s.world), std::vector<int>(20, 25));

  ASSERT_TRUE(waitForTheRoll());
  EXPECT_EQ(sum(videoViews(s.prefs())), 1);
  EXPECT_FALSE(offer->CanRewardNow());
  s.frames(1);
  EXPECT_TRUE(offer->timeDisplay->activeSelf()) << "the offer now counts down";
  EXPECT_FALSE(offer->adBtn->activeSelf());

  // The pieces credit the balance as they land, so it is compared only once they have all settled,
  // within 900 frames.
  ASSERT_TRUE(s.settleCoins(15 * 60));
  EXPECT_EQ(s.prefs().getInt(keys::kCoin) - before, 500);
}

// One way for the home offer to come to nothing. `result` is delivered only when videoAsked is
// true; in the other rows it is a filler.
struct AskCase {
  const char* name;
  bool online;
  bool waiting;           // the offer's cooldown runs
  ShowResult result;      // when a video is asked
  bool videoAsked;
};

TEST(VideoBallOfferRefusals, NothingOfflineWhileWaitingOrForAVideoNotWatchedToTheEnd) {
  for (AskCase c : {AskCase{"offline", false, false, ShowResult::Finished, false},
                    AskCase{"waiting", true, true, ShowResult::Finished, false},
                    AskCase{"skipped", true, false, ShowResult::Skipped, true},
                    AskCase{"failed", true, false, ShowResult::Failed, true}}) {
    SCOPED_TRACE(c.name);
    // A new scene for each case keeps one case's cooldown or "No Internet" text from reaching the
    // next.
    test::ScreensPlay s;
    s.load();
    ballAdWait* offer = s.world->findObjectOfType<ballAdWait>();
    ASSERT_NE(offer, nullptr);
    if (c.waiting) {
      // Starts the cooldown directly, without a video, and the frame lets the offer take it in
      // before the tap.
      offer->ResetNextReward();
      s.frames(1);
    }
    s.reachability.reachable = c.online;
    ASSERT_TRUE(s.tap(&offer->object()));
    EXPECT_EQ(s.videoAds.pending.size(), c.videoAsked ? 1u : 0u);
    if (c.videoAsked) {
      ASSERT_TRUE(s.videoAds.deliver(c.result));
    }
    s.frames(3);
    EXPECT_FALSE(ballAdWait::winball);
    EXPECT_FALSE(s.ui().storeCanvas->activeSelf());
    // Offline, skipped and failed all leave the offer ready; only the waiting case is not, because
    // its cooldown was already running before the tap.
    EXPECT_EQ(offer->CanRewardNow(), !c.waiting) << "only a finished video uses the offer";
    EXPECT_EQ(showsNoInternet(*s.world), !c.online);
  }
}

TEST(VideoBallOfferVisibility, AllNineVideoBallsOwnedHideTheHomeOfferEightKeepIt) {
  // With 8 owned, balls 10 to 17 are taken and ball 18 can still be won, so the offer stays; with
  // 9 nothing is left to win.
  for (int owned : {8, 9}) {
    test::ScreensPlay s;
    // The balls are stored before load because the offer's presence is checked right after it,
    // with no frame in between.
    for (int n = kFirstVideoBall; n < kFirstVideoBall + owned; ++n)
      s.prefs().setString(ballKey(n), keys::kAvailable);
    s.load();
    EXPECT_EQ(s.world->find("winBall") != nullptr, owned < 9) << owned << " owned";
  }
}

}  // namespace
}  // namespace game
