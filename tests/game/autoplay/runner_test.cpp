// The runner: what it reports per level and in sum, its frame cap, its
// determinism, and the bot over the real advertising simulation (cards with
// close buttons, videos with a countdown).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/core/class_wide.h"
#include "game/core/platform_services.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/Random.h"
#include "tests/support/autoplay_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tower_walls.h"

namespace game {
namespace {

TEST(Runner, ReportsEveryLevelInOrder) {
  test::BotWorld b(0, 7);
  std::vector<LevelReport> reports;
  AutoplaySummary s = b.run(3, &reports);
  ASSERT_EQ(reports.size(), 3u);
  int lastScore = 0;
  for (size_t i = 0; i < 3; ++i) {
    const LevelReport& r = reports[i];
    EXPECT_EQ(r.level, int(i) + 1);
    EXPECT_TRUE(r.cleared);
    EXPECT_EQ(r.percent, 100);
    EXPECT_GE(r.rings, 10);
    EXPECT_LE(r.rings, 11);
    EXPECT_GE(r.score, lastScore) << "the run's score carries over a clear";
    lastScore = r.score;
    // Ten rings take a few seconds of play; the screens around them more frames.
    EXPECT_GT(r.gameSeconds, 3);
    EXPECT_LT(r.gameSeconds, 60);
    EXPECT_GT(double(r.frames) / 60.0, r.gameSeconds);
    EXPECT_EQ(r.deaths, 0);
  }
  EXPECT_EQ(s.levelsCleared, 3);
  EXPECT_EQ(s.attempts, 3);
  EXPECT_EQ(s.coinsEarned, 150) << "50 coins a clear";
  EXPECT_EQ(b.prefs().getInt(keys::kCoin), 150);
  EXPECT_FALSE(s.hitFrameCap);
  EXPECT_GE(s.bot.jumps, 30) << "one jump a ring at least";
  EXPECT_GE(s.gameSeconds, double(s.frames) / 60.0 - 1e-6);
}

TEST(Runner, StopsAtTheFrameCap) {
  test::BotWorld b(0, 7);
  AutoplayOptions o = b.options(1);
  o.maxFrames = 200;
  std::vector<LevelReport> reports;
  AutoplaySummary s = b.run(o, &reports);
  EXPECT_TRUE(s.hitFrameCap);
  EXPECT_EQ(s.frames, 200);
  EXPECT_EQ(s.levelsCleared, 0);
  EXPECT_TRUE(reports.empty());
}

TEST(Runner, TheSameSeedPlaysTheSameGame) {
  auto play = [](uint64_t seed) {
    test::BotWorld b(40, seed);
    return b.run(2);
  };
  AutoplaySummary a = play(8), again = play(8), other = play(9);
  EXPECT_EQ(a.frames, again.frames);
  EXPECT_EQ(a.bot.jumps, again.bot.jumps);
  EXPECT_EQ(a.coinsEarned, again.coinsEarned);
  EXPECT_NE(a.frames, other.frames) << "another seed builds other towers";
}

// A level that can never end: once its tower is built, its top ring goes, so
// the level has one ring fewer than it counts. The run reports the level
// stuck after a minute of play without a pass, a death or a clear, and stops
// there.
TEST(Runner, ALevelThatCanNeverEndIsReportedStuckAfterAMinuteOfPlay) {
  test::BotWorld b(1, 5);
  int64_t frame = 0, lastPassAt = -1;
  int hits = 0;
  bool shortened = false;
  b.onFrame = [&](test::BotWorld& w) {
    ++frame;
    UIManager* ui = w.ui();
    BallController* ball = w.ball();
    if (!ui || !ball) return;
    if (ball->hitCount != hits) {
      hits = ball->hitCount;
      lastPassAt = frame;
    }
    if (!shortened && ball->tempInt >= ui->circleCount) {
      std::vector<rt::SceneObject*> rings = w.rings();
      auto top = std::max_element(rings.begin(), rings.end(), [](auto* lower, auto* upper) {
        return lower->transform().position().y < upper->transform().position().y;
      });
      w.world->destroy(**top);
      shortened = true;
    }
  };
  AutoplayOptions o = b.options(2);
  o.maxFrames = 3 * AutoplayOptions::kFramesPerLevel;
  std::vector<LevelReport> reports;
  AutoplaySummary s = b.run(o, &reports);
  ASSERT_TRUE(shortened);
  EXPECT_TRUE(s.stuck);
  EXPECT_FALSE(s.hitFrameCap);
  EXPECT_EQ(s.levelsCleared, 0);
  EXPECT_EQ(s.levelsPlayed, 1);
  EXPECT_EQ(s.deaths, 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].stuck);
  EXPECT_FALSE(reports[0].cleared);
  EXPECT_EQ(reports[0].level, 1);
  EXPECT_LT(reports[0].percent, 100);
  EXPECT_EQ(hits, reports[0].rings - 1) << "every ring the tower has was passed";
  // A minute of play (3600 frames) after the last pass, and no more.
  EXPECT_GE(s.frames - lastPassAt, 3600);
  EXPECT_LE(s.frames - lastPassAt, 3610);
  EXPECT_GT(s.bot.jumps, hits) << "the bot kept jumping on the top ring";
}

// A ring that no jump can pass (its wall stopped over the ball's line): the
// bot waits for a safe moment that never comes, then, rather than wait for
// ever, jumps anyway and breaks the ball; that death is no stuck level.
TEST(Runner, ABotThatFindsNoSafeJumpRisksOneInsteadOfWaitingForEver) {
  test::BotWorld b(1, 5);
  int64_t frame = 0, closedAt = -1, diedAt = -1;
  b.onFrame = [&](test::BotWorld& w) {
    ++frame;
    BallController* ball = w.ball();
    if (!ball) return;
    if (closedAt < 0 && ball->hitCount == 2) {
      // The lowest ring above the ball, closed for good.
      rt::SceneObject* next = nullptr;
      for (rt::SceneObject* ring : w.rings())
        if (ring->transform().position().y > ball->transform().position().y &&
            (!next || ring->transform().position().y < next->transform().position().y))
          next = ring;
      ASSERT_NE(next, nullptr);
      ASSERT_TRUE(test::putAWallOverTheBall(*next));
      if (ball->auraOn()) ball->aura()->setActive(false);  // an aura would break through
      ball->boostFloat = 0;
      closedAt = frame;
    }
    if (diedAt < 0 && ball->isOver) diedAt = frame;
  };
  AutoplayOptions o = b.options(1);
  o.maxFrames = 60 * 60;
  AutoplaySummary s = b.run(o);
  ASSERT_GT(closedAt, 0);
  ASSERT_GT(diedAt, 0) << "the bot never jumped into the closed ring";
  EXPECT_GE(diedAt - closedAt, Autoplay::kLastResortFrames);
  EXPECT_LE(diedAt - closedAt, Autoplay::kLastResortFrames + 120);
  EXPECT_FALSE(s.stuck);
  EXPECT_GE(s.deaths, 1);
}

// With a tap spread, each jump's tap lands 0 to 3 frames (50 ms) after the
// frame the bot chose; the delays come from a stream of the bot's own, so
// the game's random draws up to the tap are those of the run without it.
TEST(Runner, LateTapsLandUpToTheSpreadAfterTheChosenFrame) {
  struct FirstJump {
    int64_t frame = -1;
    uint32_t gameDraw = 0;  // the game's next random draw then
  };
  auto firstJump = [](uint64_t seed, int spreadMs, int64_t drawAt) {
    test::BotWorld b(40, seed);
    FirstJump j;
    int64_t frame = 0;
    b.onFrame = [&](test::BotWorld& w) {
      ++frame;
      if (frame == drawAt) {
        rt::Random copy = w.world->random();
        j.gameDraw = copy.nextU32();
      }
      BallController* ball = w.ball();
      if (j.frame < 0 && ball && ball->sphere()->radius() == BallController::kJumpRadius)
        j.frame = frame;
    };
    AutoplayOptions o = b.options(1);
    o.tapSpreadMs = spreadMs;
    o.maxFrames = 2000;
    b.run(o);
    return j;
  };
  std::vector<int64_t> delays;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    FirstJump onTime = firstJump(seed, 0, -1);
    ASSERT_GT(onTime.frame, 0) << "seed " << seed;
    FirstJump late = firstJump(seed, 50, onTime.frame);
    FirstJump again = firstJump(seed, 50, onTime.frame);
    onTime = firstJump(seed, 0, onTime.frame);
    int64_t delay = late.frame - onTime.frame;
    EXPECT_GE(delay, 0) << "seed " << seed;
    EXPECT_LE(delay, 3) << "seed " << seed;
    EXPECT_EQ(late.frame, again.frame) << "seed " << seed << ": the same seed, the same delays";
    EXPECT_EQ(late.gameDraw, onTime.gameDraw) << "seed " << seed;
    delays.push_back(delay);
  }
  EXPECT_GT(*std::max_element(delays.begin(), delays.end()), 0) << "some taps were late";
}

// A video that finishes after the restart was pressed revives the ball on
// its way out of the scene: the level is played again, and that is no
// continue.
TEST(Runner, CountsAContinueOnlyWhenPlayGoesOn) {
  test::BotWorld b(10, 2);
  b.videoDelayFrames = 1 << 20;  // the test answers the video itself
  b.breakAfter(3);
  AutoplayOptions o = b.options(1);
  o.maxFrames = 3 * AutoplayOptions::kFramesPerLevel;
  bool restarted = false;
  auto breakOnce = b.onFrame;
  b.onFrame = [&](test::BotWorld& w) {
    breakOnce(w);
    UIManager* ui = w.ui();
    if (restarted || !ui || w.videoAds.pending.empty()) return;
    ui->tapToRestart();
    w.videoAds.deliver(ShowResult::Finished);
    restarted = true;
  };
  std::vector<LevelReport> reports;
  AutoplaySummary s = b.run(o, &reports);
  ASSERT_TRUE(restarted) << "the bot asked for the continue's video";
  EXPECT_EQ(s.levelsCleared, 1);
  EXPECT_EQ(s.deaths, 1);
  EXPECT_EQ(s.restarts, 1);
  EXPECT_EQ(s.continues, 0);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].cleared);
  EXPECT_EQ(reports[0].continues, 0);
}

// The app's platform: the simulated ad networks draw real cards that the
// bot must close with their buttons, and a video pays only once it has
// played to its end and been closed.
struct RealAdsWorld {
  ::test::TempFolder folder;
  rt::World world;
  std::unique_ptr<rt::PrefStore> store;
  std::unique_ptr<PlatformServices> services;

  explicit RealAdsWorld(const char* adsMode = "interactive", float adSeconds = 1.0f) {
    ClassWide::resetAll();
    world.log().setEchoToStderr(false);
    world.log().setCapture(true);
    std::string error;
    store = rt::PrefStore::open(folder.path(), world.log(), &error);
    PlatformOptions options;
    options.adsMode = adsMode;  // interactive: cards wait for their buttons
    options.adSeconds = adSeconds;
    services = std::make_unique<PlatformServices>(world, store.get(), options);
    services->network.setOverride(true);
    services->ads.setLatency(0.1f);
    world.provide<Platform>(&services->platform);
    world.random().setSeed(3);
    test::registerPlayWithScreens(world);
    world.loadSceneNow(1);
  }
  // The scene's objects go while the services they call are still there.
  ~RealAdsWorld() {
    world.unloadAll();
    ClassWide::resetAll();
  }
};

// One level in which the ball breaks once, after its third ring.
AutoplaySummary playWithOneDeath(RealAdsWorld& w) {
  AutoplayOptions o;
  o.levels = 1;
  o.maxFrames = 3 * AutoplayOptions::kFramesPerLevel;
  bool broken = false;
  o.afterFrame = [&](rt::World& world) {
    auto* ui = world.findObjectOfType<UIManager>();
    BallController* ball = ui ? activeBall(world) : nullptr;
    if (!broken && ball && !ball->isOver && ball->hitCount >= 3) {
      test::breakTheBall(world, *ball);
      broken = true;
    }
  };
  return runAutoplay(w.world, o);
}

TEST(Runner, ClosesAdvertisingCardsAndWaitsForVideosToEnd) {
  RealAdsWorld w;
  AutoplaySummary s = playWithOneDeath(w);
  rt::AdNetwork& ads = w.services->ads;
  EXPECT_EQ(s.levelsCleared, 1);
  EXPECT_EQ(s.deaths, 1);
  EXPECT_EQ(s.continues, 1) << "the continue's video played to its end";
  EXPECT_EQ(ads.videoShowCount(), 1);
  EXPECT_GE(ads.interstitialShowCount(), 1) << "the game over offers one";
  EXPECT_EQ(s.bot.adsClosed, ads.interstitialShowCount() + ads.videoShowCount());
  EXPECT_FALSE(ads.isCardShown());
}

// The command line's --ads finish with its 5-second videos, longer than the
// fail screen's countdown (about 1.7 s): the countdown stands still while the
// video covers the game, and the bot waits for it to pay the continue
// instead of restarting the level meanwhile.
TEST(Runner, WaitsForAContinueVideoLongerThanTheCountdown) {
  RealAdsWorld w("finish", rt::AdNetwork::kDefaultVideoSeconds);
  AutoplaySummary s = playWithOneDeath(w);
  EXPECT_EQ(s.levelsCleared, 1);
  EXPECT_EQ(s.attempts, 1) << "the level was played once, never restarted";
  EXPECT_EQ(s.deaths, 1);
  EXPECT_EQ(s.continues, 1);
  EXPECT_EQ(s.restarts, 0);
  EXPECT_EQ(s.bot.restartsTapped, 0);
  EXPECT_EQ(s.bot.continuesAsked, 1);
  EXPECT_EQ(w.services->ads.videoShowCount(), 1);
  EXPECT_FALSE(w.store->hasKey(keys::kRestarts)) << "r_game is written by a restart only";
}

}  // namespace
}  // namespace game
