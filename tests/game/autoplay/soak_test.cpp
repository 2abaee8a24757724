// Long runs of the bot (ctest label "soak"): a campaign through the first
// levels with the store and the rewards, and many seeds on the long spiked
// levels. They print what they measured (clears, deaths, frames per level).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "game/core/ball_keys.h"
#include "runtime/platform/PrefStore.h"
#include "tests/support/autoplay_fixture.h"

namespace game {
namespace {

// The one random unlock is not pinned: the test asks for at least one ball bought, while the gift
// and the wheel must each be taken exactly once over the whole run.
TEST(AutoplaySoak, ACampaignOfThirtyLevelsWithTheStoreAndTheRewards) {
  test::BotWorld b(0, 11);
  AutoplayOptions o = b.options(30);
  o.shop = true;
  o.rewards = true;
  std::vector<LevelReport> reports;
  AutoplaySummary s = b.run(o, &reports);
  EXPECT_EQ(s.levelsCleared, 30);
  EXPECT_FALSE(s.hitFrameCap);
  EXPECT_LE(s.deaths, 3);
  EXPECT_GE(s.bot.ballsBought, 1);
  EXPECT_EQ(s.bot.giftsCollected, 1);
  EXPECT_EQ(s.bot.wheelSpins, 1);
  EXPECT_EQ(b.prefs().getInt(keys::kChestReward), 6) << "a chest every fifth clear, all opened";
  // Two lookups: the current-ball key holds the name of another key, and that ball's own entry
  // must read as available. A ball in use but never unlocked would fail here.
  std::string current = b.prefs().getString(keys::kCurrentBall);
  EXPECT_EQ(b.prefs().getString(current), keys::kAvailable);
  std::printf("30 levels: %d deaths, %d continues, %d coins earned, %lld frames (%.0f a level), "
              "%d balls bought\n",
              s.deaths, s.continues, s.coinsEarned, (long long)s.frames, double(s.frames) / 30,
              s.bot.ballsBought);
}

// One level to start at and the number of seeds to play it with.
struct Band {
  int level;
  int seeds;
};

TEST(AutoplaySoak, ClearsTheSpikedBandsOverManySeeds) {
  // Nine bands of ten seeds make 90 levels, the divisor of the final rate.
  const Band bands[] = {{6, 10},  {16, 10},  {36, 10},  {56, 10}, {76, 10},
                        {101, 10}, {201, 10}, {351, 10}, {500, 10}};
  int allLevels = 0, allDeaths = 0;
  for (const Band& band : bands) {
    int clears = 0, deaths = 0, attempts = 0;
    int64_t frames = 0;
    double ms = 0;
    for (int seed = 1; seed <= band.seeds; ++seed) {
      // Each seed gets a new world, so deaths and stored progress are counted per run. The factor
      // spreads the seeds out: 31, 62, up to 310.
      test::BotWorld b(band.level, uint64_t(seed) * 31);
      AutoplayOptions o = b.options(1);
      // Room for three levels' worth of frames, so that a run with a death can still replay the
      // level and clear it.
      o.maxFrames = 3 * AutoplayOptions::kFramesPerLevel;
      // The clock covers the run alone, not the building of the world before it.
      auto t0 = std::chrono::steady_clock::now();
      AutoplaySummary s = b.run(o);
      auto spent = std::chrono::steady_clock::now() - t0;
      ms += std::chrono::duration<double, std::milli>(spent).count();
      EXPECT_EQ(s.levelsCleared, 1) << "level " << band.level << " seed " << seed;
      EXPECT_LE(s.attempts, 3) << "level " << band.level << " seed " << seed;
      clears += s.levelsCleared;
      deaths += s.deaths;
      attempts += s.attempts;
      frames += s.frames;
    }
    // Counts the levels played, cleared or not, so a failed clear cannot shrink the divisor.
    allLevels += band.seeds;
    allDeaths += deaths;
    std::printf("level %3d: %d/%d cleared, %d deaths in %d attempts, %.0f frames and %.0f ms a "
                "level\n",
                band.level, clears, band.seeds, deaths, attempts, double(frames) / band.seeds,
                ms / band.seeds);
  }
  double rate = double(allDeaths) / allLevels;
  RecordProperty("deathsPerSpikedLevel", std::to_string(rate));
  std::printf("deaths per spiked level: %.3f\n", rate);
  // With 90 levels, 9 deaths give 0.1 and pass; 10 give 0.111 and fail.
  EXPECT_LE(rate, 0.1);
}

}  // namespace
}  // namespace game
