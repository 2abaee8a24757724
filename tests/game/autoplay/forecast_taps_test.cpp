// The bot's taps over whole seeded sessions, against the frames recorded
// once from a known-good build. The forecast decides every jump, so any
// change in what it predicts (a wall arc measured differently, a ring's
// turn off by a frame) moves these frames; a change meant only to make it
// faster must leave them exactly as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/autoplay_fixture.h"

namespace game {
namespace {

struct TapSession {
  const char* name;
  int level;  // the stored level before launch (0: a fresh profile)
  uint64_t seed;
  int levels;  // levels the bot plays
  int64_t maxFrames;
  std::vector<int64_t> pressFrames;  // frames whose input had a fresh press
};

// Failure messages name the session, not its bytes.
void PrintTo(const TapSession& s, std::ostream* out) { *out << s.name; }

std::vector<int64_t> recordPresses(const TapSession& s, AutoplaySummary& summary) {
  test::BotWorld b(s.level, s.seed);
  std::vector<int64_t> presses;
  b.world->setFrameStartHook([&presses](rt::World& w) {
    if (w.input().pointerWentDown) presses.push_back(w.time().frameCount);
  });
  AutoplayOptions o = b.options(s.levels);
  o.maxFrames = s.maxFrames;
  summary = b.run(o);
  b.world->setFrameStartHook({});
  return presses;
}

std::string listed(const std::vector<int64_t>& frames) {
  std::string out;
  for (int64_t f : frames) out += std::to_string(f) + ", ";
  return out;
}

class ForecastTaps : public ::testing::TestWithParam<TapSession> {};

TEST_P(ForecastTaps, AreTheRecordedOnes) {
  const TapSession& s = GetParam();
  AutoplaySummary summary;
  std::vector<int64_t> presses = recordPresses(s, summary);
  EXPECT_EQ(summary.levelsCleared, s.levels);
  EXPECT_GT(summary.bot.jumps, 10 * s.levels) << "a jump a ring at least";
  EXPECT_EQ(presses, s.pressFrames) << "recorded now: " << listed(presses);
}

const TapSession kSessions[] = {
    {"FreshProfile",
     0,
     5,
     3,
     3 * AutoplayOptions::kFramesPerLevel,
     {
         92,   137,  216,  231,  241,  254,  402,  563,  575,  777,  788,  799,  1290,
         1331, 1408, 1479, 1493, 1655, 1725, 1792, 1805, 1818, 1831, 1869, 1880, 2369,
         2410, 2529, 2539, 2597, 2660, 2671, 2793, 2924, 3081, 3141, 3151, 3635,
     }},
    {"TurningRingsAndSpikes",
     120,
     9,
     2,
     2 * AutoplayOptions::kFramesPerLevel,
     {
         92,   148,  186,  256,  297,  378,  449,  461,  474,  502,  513,  581,  594,  603,  617,
         650,  665,  740,  802,  813,  825,  836,  860,  906,  918,  975,  996,  1013, 1031, 1050,
         1122, 1184, 1232, 1243, 1266, 1283, 1310, 1362, 1373, 1428, 1472, 1535, 1559, 1626, 1641,
         1652, 1663, 1702, 1715, 2468, 2509, 2565, 2720, 2797, 2822, 2835, 2898, 2925, 2940, 2969,
         3022, 3063, 3087, 3102, 3126, 3142, 3155, 3164, 3177, 3246, 3257, 3288, 3305, 3346, 3414,
         3476, 3509, 3530, 3541, 3606, 3683, 3697, 3774, 3819, 3880, 3891, 3976, 3987, 4002, 4067,
         4081, 4149, 4209, 4235, 4310, 4380, 4393, 4468, 4488, 4562, 5319,
     }},
    {"TallTower",
     400,
     3,
     1,
     AutoplayOptions::kFramesPerLevel,
     {
         92,   148,  180,  239,  256,  293,  307,  315,  358,  368,  381,  395,  405,
         467,  476,  544,  567,  620,  676,  687,  708,  725,  770,  781,  807,  832,
         892,  903,  960,  1013, 1080, 1106, 1180, 1194, 1207, 1229, 1244, 1264, 1279,
         1287, 1302, 1325, 1378, 1434, 1509, 1521, 1535, 1548, 1559, 1581, 1592, 1634,
         1647, 1661, 1678, 1689, 1700, 1714, 1728, 1737, 1797, 1807, 1838, 2688,
     }},
};

std::string sessionName(const ::testing::TestParamInfo<TapSession>& session) {
  return session.param.name;
}

INSTANTIATE_TEST_SUITE_P(Sessions, ForecastTaps, ::testing::ValuesIn(kSessions), sessionName);

}  // namespace
}  // namespace game
