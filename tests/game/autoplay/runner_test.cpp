// The runner: what it reports per level and in sum, its frame cap, its
// determinism, and the bot over the real advertising simulation (cards with
// close buttons, videos with a countdown).
#include <gtest/gtest.h>

#include <memory>

#include "autoplay_fixture.h"
#include "game/services/platform_adapters.h"
#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/PrefStore.h"
#include "tests/runtime/platform/temp_folder.h"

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

// The app's platform: the simulated ad networks draw real cards that the
// bot must close with their buttons, and a video pays only once it has
// played to its end and been closed.
struct RealAdsWorld {
  ::test::TempFolder folder;
  rt::World world;
  std::unique_ptr<rt::PrefStore> store;
  std::unique_ptr<PlatformServices> services;

  RealAdsWorld() {
    test::resetClassWideState();
    world.log().setEchoToStderr(false);
    world.log().setCapture(true);
    std::string error;
    store = rt::PrefStore::open(folder.path(), world.log(), &error);
    PlatformOptions options;
    options.adsMode = "interactive";  // cards wait for their buttons
    options.adSeconds = 1.0f;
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
    test::resetClassWideState();
  }
};

TEST(Runner, ClosesAdvertisingCardsAndWaitsForVideosToEnd) {
  RealAdsWorld w;
  AutoplayOptions o;
  o.levels = 1;
  o.maxFrames = 3 * AutoplayOptions::kFramesPerLevel;
  bool broken = false;
  o.afterFrame = [&](rt::World& world) {
    auto* ui = world.findObjectOfType<UIManager>();
    BallController* ball = ui ? ui->activeBall() : nullptr;
    if (!broken && ball && !ball->isOver && ball->hitCount >= 3) {
      test::breakTheBall(world, *ball);
      broken = true;
    }
  };
  AutoplaySummary s = runAutoplay(w.world, o);
  rt::AdNetwork& ads = w.services->ads;
  EXPECT_EQ(s.levelsCleared, 1);
  EXPECT_EQ(s.deaths, 1);
  EXPECT_EQ(s.continues, 1) << "the continue's video played to its end";
  EXPECT_EQ(ads.videoShowCount(), 1);
  EXPECT_GE(ads.interstitialShowCount(), 1) << "the game over offers one";
  EXPECT_EQ(s.bot.adsClosed, ads.interstitialShowCount() + ads.videoShowCount());
  EXPECT_FALSE(ads.isCardShown());
}

}  // namespace
}  // namespace game
