// The bot at the controls of the real play scene and its screens: it clears
// levels, never dies where there are no spikes, and takes a patient
// player's way through the fail, clear, chest, shield, store and reward
// screens.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/core/ball_keys.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/spinWait.h"
#include "runtime/platform/PrefStore.h"
#include "tests/support/autoplay_fixture.h"
#include "tests/support/case_names.h"

namespace game {
namespace {

// The budget for playing a single level: a death and restart replays the level, so one attempt's
// worth of frames would be too few.
constexpr int64_t kThreeLevelsOfFrames = 3 * AutoplayOptions::kFramesPerLevel;

// One level, stopped after three attempts at the latest.
AutoplaySummary playOneLevel(test::BotWorld& b, std::vector<LevelReport>* reports = nullptr) {
  // Starting from options() matters: it installs the after-frame hook that answers video requests.
  // With plain AutoplayOptions a requested video would stay pending.
  AutoplayOptions o = b.options(1);
  o.maxFrames = kThreeLevelsOfFrames;
  AutoplaySummary s = b.run(o, reports);
  // The cap above limits frames, not attempts, so the attempts are checked here. The check is
  // non-fatal, so the summary still reaches the caller's own checks.
  EXPECT_LE(s.attempts, 3);
  return s;
}

class ClearsLevels : public ::testing::TestWithParam<int> {};

// Each seed gets a new world and profile, so no progress carries over from one seed to the next.
TEST_P(ClearsLevels, WithinThreeAttemptsForEachSeed) {
  const int level = GetParam();  // 0: a fresh profile
  for (uint64_t seed : {1u, 2u, 3u}) {
    test::BotWorld b(level, seed);
    AutoplaySummary s = playOneLevel(b);
    EXPECT_EQ(s.levelsCleared, 1) << "level " << level << " seed " << seed;
    EXPECT_FALSE(s.hitFrameCap) << "level " << level << " seed " << seed;
    // A fresh profile plays level 1, so parameter 0 must end with 2 stored, and 10 with 11.
    EXPECT_EQ(b.prefs().getInt(keys::kLevel), (level > 0 ? level : 1) + 1);
  }
}

// Test names may hold only letters, digits and underscores, hence FreshProfile instead of a
// phrase.
INSTANTIATE_TEST_SUITE_P(Levels, ClearsLevels, ::testing::Values(0, 10, 40, 120),
                         [](const ::testing::TestParamInfo<int>& level) {
                           return level.param == 0 ? std::string("FreshProfile")
                                                   : "Level" + std::to_string(level.param);
                         });

TEST(Autoplay, NeverDiesWhereThereAreNoSpikes) {
  // Levels 1 to 5 have no spikes; the bot plays them in a row from a fresh profile.
  for (uint64_t seed : {4u, 5u}) {
    test::BotWorld b(0, seed);
    std::vector<LevelReport> reports;
    AutoplaySummary s = b.run(5, &reports);
    EXPECT_EQ(s.levelsCleared, 5) << seed;
    EXPECT_EQ(s.deaths, 0) << seed;
    // Fatal, because the loop below relies on the count. Five reports for five levels also mean
    // that no level took a second attempt.
    ASSERT_EQ(reports.size(), 5u);
    for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].level, int(i) + 1);
  }
}

// Four levels on two seeds give 8 runs, so the limit of 0.25 allows two deaths in all: 2/8 passes,
// 3/8 = 0.375 fails.
TEST(Autoplay, DeathRateOnSpikedLevels) {
  int levels = 0, deaths = 0;
  for (int level : {6, 36, 101, 351})
    for (uint64_t seed : {1u, 2u}) {
      test::BotWorld b(level, seed);
      AutoplaySummary s = playOneLevel(b);
      EXPECT_EQ(s.levelsCleared, 1) << level << " " << seed;
      deaths += s.deaths;
      ++levels;
    }
  // Without the cast this would be an integer division, and 1 death in 8 levels would give 0.
  double rate = double(deaths) / levels;
  RecordProperty("deathsPerSpikedLevel", std::to_string(rate));
  std::printf("deaths per spiked level: %.3f (%d in %d levels)\n", rate, deaths, levels);
  EXPECT_LE(rate, 0.25);
}

// The video answers after this many frames: well inside the fail screen's
// countdown, or (a 5-second video) long after it has run out.
class ContinuesByVideo : public ::testing::TestWithParam<int> {};

TEST_P(ContinuesByVideo, AfterADeathWithoutARestart) {
  test::BotWorld b(10, 1);
  b.videoDelayFrames = GetParam();
  b.breakAfter(3);
  std::vector<LevelReport> reports;
  AutoplaySummary s = playOneLevel(b, &reports);
  EXPECT_EQ(s.levelsCleared, 1);
  EXPECT_EQ(s.deaths, 1);
  EXPECT_EQ(s.continues, 1);
  EXPECT_EQ(s.restarts, 0);
  EXPECT_EQ(s.bot.continuesAsked, 1);
  EXPECT_EQ(b.videoAds.shows, 1);
  // A continue carries on the same attempt, so the death and the clear share one report. A restart
  // would have closed the first report and opened a second.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].cleared);
  EXPECT_EQ(reports[0].deaths, 1);
  EXPECT_EQ(reports[0].continues, 1);
  EXPECT_FALSE(b.prefs().hasKey(keys::kRestarts)) << "r_game is written by a restart only";
}

INSTANTIATE_TEST_SUITE_P(VideoFrames, ContinuesByVideo, ::testing::Values(30, 300),
                         [](const ::testing::TestParamInfo<int>& frames) {
                           return "VideoAfter" + std::to_string(frames.param) + "Frames";
                         });

// One way to be left without a continue. The fields set up the fake video network and the
// connection before play; videosAsked is the number of requests the bot should then make.
struct NoContinueCase {
  const char* what;
  bool videoFills;
  bool online;
  ShowResult result;
  int videosAsked;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// otherwise failures would print the struct's raw bytes.
void PrintTo(const NoContinueCase& c, std::ostream* os) { *os << c.what; }

class RestartsWithoutAContinue : public ::testing::TestWithParam<NoContinueCase> {};

TEST_P(RestartsWithoutAContinue, AndClearsTheLevelAfresh) {
  const NoContinueCase& c = GetParam();
  test::BotWorld b(10, 2);
  b.videoAds.hasContent = c.videoFills;
  b.reachability.reachable = c.online;
  b.videoResult = c.result;
  b.breakAfter(3);
  std::vector<LevelReport> reports;
  AutoplaySummary s = playOneLevel(b, &reports);
  EXPECT_EQ(s.levelsCleared, 1) << c.what;
  EXPECT_EQ(s.deaths, 1) << c.what;
  EXPECT_EQ(s.continues, 0) << c.what;
  EXPECT_EQ(s.restarts, 1) << c.what;
  EXPECT_EQ(s.bot.restartsTapped, 1) << c.what;
  // Asking and getting are counted apart: a skipped video leaves continuesAsked at 1 while
  // continues stays 0.
  EXPECT_EQ(s.bot.continuesAsked, c.videosAsked) << c.what;
  ASSERT_EQ(reports.size(), 2u) << c.what;
  EXPECT_FALSE(reports[0].cleared);
  EXPECT_EQ(reports[0].level, 10);
  EXPECT_LT(reports[0].percent, 100);
  EXPECT_TRUE(reports[1].cleared);
  EXPECT_EQ(reports[1].level, 10) << "a restart plays the same level";
}

// In the first two cases no video is requested, so their result is never delivered. In the last
// two the video is shown but ends without earning the continue.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestartsWithoutAContinue,
    ::testing::Values(NoContinueCase{"no video to show", false, true, ShowResult::Finished, 0},
                      NoContinueCase{"offline", true, false, ShowResult::Finished, 0},
                      NoContinueCase{"the video is skipped", true, true, ShowResult::Skipped, 1},
                      NoContinueCase{"the video fails", true, true, ShowResult::Failed, 1}),
    ::test::PrintedName());

TEST(Autoplay, OpensAFullChestByVideoOrDeclinesIt) {
  for (bool video : {true, false}) {
    test::BotWorld b(4, 3);
    b.prefs().setFloat(keys::kChestFill, 80);  // this clear fills it
    b.videoAds.hasContent = video;
    AutoplaySummary s = playOneLevel(b);
    EXPECT_EQ(s.levelsCleared, 1) << video;
    EXPECT_EQ(b.prefs().getInt(keys::kChestReward), video ? 1 : 0) << video;
    EXPECT_EQ(b.prefs().getFloat(keys::kChestFill), 0) << "the chest starts again in both cases";
    // 50 for the clear, and 50 more from the chest (paid as the scene unloads).
    EXPECT_EQ(b.prefs().getInt(keys::kCoin), video ? 100 : 50) << video;
    EXPECT_EQ(s.bot.videosAsked, video ? 1 : 0) << video;
  }
}

TEST(Autoplay, TakesTheShieldByVideoOrGoesWithout) {
  for (bool video : {true, false}) {
    test::BotWorld b(36, 4);  // three spikes: the shield offer comes first
    b.videoAds.hasContent = video;
    bool shielded = false;
    // The shield is looked for on every frame and remembered once seen, so the result doesn't
    // depend on its still being up when the level ends.
    b.onFrame = [&](test::BotWorld& w) {
      // Frames without a UI manager or a ball are passed over rather than dereferenced.
      if (UIManager* ui = w.ui(); ui && w.ball()) shielded = shielded || ui->isShieldProtected;
    };
    AutoplaySummary s = playOneLevel(b);
    EXPECT_EQ(s.levelsCleared, 1) << video;
    EXPECT_EQ(shielded, video);
    EXPECT_EQ(s.bot.videosAsked, video ? 1 : 0) << video;
  }
}

TEST(Autoplay, BuysARandomBallWhenTheCoinsReachThePrice) {
  for (bool shop : {true, false}) {
    test::BotWorld b(0, 5);
    b.prefs().setInt(keys::kCoin, 150);
    AutoplayOptions o = b.options(1);
    o.shop = shop;
    AutoplaySummary s = b.run(o);
    EXPECT_EQ(s.levelsCleared, 1) << shop;
    EXPECT_EQ(s.bot.ballsBought, shop ? 1 : 0);
    int owned = 0;
    std::string bought;
    // ball1 is the one selected from the start, so only 2 to 9 can show a purchase. The loop
    // doesn't stop at the first match, so a second purchase would show up in the count.
    for (int n = 2; n <= 9; ++n)
      if (b.prefs().getString(ballKey(n)) == keys::kAvailable) {
        ++owned;
        bought = ballKey(n);
      }
    EXPECT_EQ(owned, shop ? 1 : 0);
    EXPECT_EQ(b.prefs().getString(keys::kCurrentBall), shop ? bought : "ball1") << "and selects it";
    // The price rises from 100 to 500 with the first purchase, which puts a second out of reach.
    EXPECT_EQ(b.prefs().getInt(keys::kRequiredCoin), shop ? 500 : 100);
    // With the store the 150 coins become 50 after the purchase and 100 after the clear; without
    // it they become 200.
    EXPECT_EQ(b.prefs().getInt(keys::kCoin), shop ? 150 - 100 + 50 : 150 + 50);
  }
}

TEST(Autoplay, CollectsTheDailyGiftAndSpinsTheWheelWhenReady) {
  test::BotWorld b(0, 6);
  // Two levels, so that the bot comes by the home screen a second time and the counts of 1 below
  // prove that it doesn't collect twice.
  AutoplayOptions o = b.options(2);
  o.rewards = true;
  AutoplaySummary s = b.run(o);
  EXPECT_EQ(s.levelsCleared, 2);
  // Ready at the first home screen; six hours away at the second.
  EXPECT_EQ(s.bot.giftsCollected, 1);
  EXPECT_EQ(s.bot.wheelSpins, 1);
  EXPECT_FALSE(b.prefs().getString(DailyRewardController::kKey).empty());
  EXPECT_FALSE(b.prefs().getString(spinWait::kKey).empty());
  // Two clears pay 100; the gift 50 and the wheel at least 20 more.
  EXPECT_GE(b.prefs().getInt(keys::kCoin), 100 + 50 + 20);
  // Earnings can equal the balance because the fresh profile starts without coins; a stored
  // starting sum would set them apart.
  EXPECT_EQ(s.coinsEarned, b.prefs().getInt(keys::kCoin));
}

}  // namespace
}  // namespace game
