// A session that ends while a store roll runs: what was paid for the roll
// (coins and the price, or an offer's cooldown) and its prize (the won ball,
// or the credited view) are stored together when the roll starts, so the
// profile opened again from its folder holds both, once. The roll's end only
// shows the prize and pays nothing more.
#include <gtest/gtest.h>

#include "game/rewards/ballAdWait.h"
#include "game/rewards/Cooldown.h"
#include "tests/support/store_world.h"

namespace game {
namespace {

using test::shown;
using test::StoreWorld;

constexpr size_t kSelected = 0, kLock = 2, kBadge = 6;

bool rolling(StoreWorld& s) { return s.camera().storeBackBtn->color().a != 1.0f; }

// The game closed where it stands (no further frame), then the profile
// opened again from its folder and the game launched on it.
void endSessionAndRelaunch(StoreWorld& s) {
  test::GameWorld& profile = s;
  s.world.reset();
  profile.store.reset();
  std::string error;
  profile.store = rt::PrefStore::open(s.folder.path(), s.storeLog, &error);
  ASSERT_TRUE(profile.store) << error;
  s.platform.prefs = profile.store.get();
  s.relaunch();
}

std::vector<int> ownedBalls(rt::PrefStore& p, int from, int to) {
  std::vector<int> out;
  for (int n = from; n <= to; ++n)
    if (p.getString(ballKey(n)) == keys::kAvailable) out.push_back(n);
  return out;
}

int viewsOf(rt::PrefStore& p, int from, int to) {
  int views = 0;
  for (int n = from; n <= to; ++n) views += p.getInt(adCountKey(ballKey(n)));
  return views;
}

bool cooldownRuns(StoreWorld& s, const char* key) { return !Cooldown(key).canRewardNow(*s.world); }

TEST(RollSession, ACoinRollEndedMidwayKeepsTheWonBallWithItsPrice) {
  StoreWorld s;
  s.prefs().setInt(keys::kCoin, 1000);
  s.load();
  s.openStore();
  ASSERT_TRUE(s.tap(&s.camera().buyBtn->object()));
  s.frames(30);
  ASSERT_TRUE(rolling(s)) << "half a second into a roll of at least two";
  std::vector<int> won = ownedBalls(s.prefs(), 2, 9);
  ASSERT_EQ(won.size(), 1u) << "the prize is stored with the payment";

  // The won ball's tile goes on acting locked until the roll shows it.
  ASSERT_TRUE(s.tapTile(won[0]));
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball1");
  EXPECT_FALSE(s.tileShows(won[0], kSelected));

  endSessionAndRelaunch(s);
  rt::PrefStore& p = s.prefs();
  EXPECT_EQ(p.getInt(keys::kCoin), 900);
  EXPECT_EQ(p.getInt(keys::kRequiredCoin), 500);
  EXPECT_EQ(ownedBalls(p, 2, 9), won);
  EXPECT_EQ(p.getString(keys::kCurrentBall), "ball1") << "won, but worn only once it is shown";

  s.load();
  s.openStore();
  EXPECT_FALSE(s.tileShows(won[0], kLock)) << "the new session shows the ball as owned";
  s.frames(5 * 60);
  EXPECT_EQ(p.getInt(keys::kCoin), 900) << "nothing charged again";
  EXPECT_EQ(ownedBalls(p, 2, 9), won) << "nothing awarded again";
}

TEST(RollSession, ACoinRollThatEndsShowsThePrizeStoredAtItsStart) {
  StoreWorld s(3);
  s.prefs().setInt(keys::kCoin, 1000);
  s.load();
  s.openStore();
  ASSERT_TRUE(s.tap(&s.camera().buyBtn->object()));
  std::vector<int> won = ownedBalls(s.prefs(), 2, 9);
  ASSERT_EQ(won.size(), 1u);
  ASSERT_TRUE(s.runUntil([&] { return !rolling(s); }, 4 * 60));
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), ballKey(won[0])) << "the shown winner";
  EXPECT_TRUE(s.tileShows(won[0], kSelected));
  EXPECT_EQ(s.camera().crntSelected->name(), ballKey(won[0]));
  EXPECT_EQ(ownedBalls(s.prefs(), 2, 9), won);
  EXPECT_EQ(s.prefs().getInt(keys::kCoin), 900);
  EXPECT_EQ(s.startsOf("finalSelectClip").size(), 1u);
}

// The two video offers: a session ended mid-roll keeps the restarted
// cooldown together with the credited view; one ended before the roll
// started has used neither.
TEST(RollSession, AVideoRollEndedMidwayKeepsItsViewWithTheRestartedCooldown) {
  struct Case {
    const char* name;
    bool fromHome;     // "Win a Ball", else the store's own offer
    int framesAfter;   // frames run after the video ended
    bool rollStarted;
  };
  const Case cases[] = {
      {"store offer, mid-roll", false, 30, true},
      {"home offer, mid-roll", true, 30, true},
      {"home offer, before the roll", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld s;
    s.prefs().setString("ball10", keys::kAvailable);
    s.prefs().setString(keys::kCurrentBall, "ball10");  // the store opens on the video page
    s.load();
    const char* key = c.fromHome ? ballAdWait::kKey : AdWait::kKey;
    if (c.fromHome) {
      ballAdWait* home = s.world->findObjectOfType<ballAdWait>();
      ASSERT_NE(home, nullptr);
      ASSERT_TRUE(s.tap(&home->object()));
    } else {
      s.openStore();
      AdWait& offer = *s.world->findObjectsOfType<AdWait>(true).front();
      ASSERT_TRUE(shown(offer.adBtn.get()));
      ASSERT_TRUE(s.tap(offer.adBtn.get()));
    }
    ASSERT_TRUE(s.videoAds.deliver(ShowResult::Finished));
    s.frames(c.framesAfter);
    if (c.rollStarted) {
      ASSERT_TRUE(rolling(s));
    }
    endSessionAndRelaunch(s);
    const int views = c.rollStarted ? 1 : 0;
    EXPECT_EQ(viewsOf(s.prefs(), 11, 18), views);
    EXPECT_EQ(cooldownRuns(s, key), c.rollStarted);

    s.load();
    s.openStore();
    ASSERT_EQ(s.pager().currentPage, 1);
    for (int n = 11; n <= 18; ++n) {
      int v = s.prefs().getInt(adCountKey(ballKey(n)));
      EXPECT_EQ(test::StoreWorld::textOf(s.tile(n).child(kBadge)),
                std::to_string(v) + "/" + std::to_string(s.item(n).AdCount));
    }
    s.frames(5 * 60);
    EXPECT_EQ(viewsOf(s.prefs(), 11, 18), views) << "nothing credited again";
  }
}

}  // namespace
}  // namespace game
