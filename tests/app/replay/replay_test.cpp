// Reading replay files: every number is read whole and inside its bounds, at
// the limits of its type too, so nothing read from a replay overflows later.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/replay.h"
#include "tests/support/temp_folder.h"

namespace {

using app::kMaxReplayClockTicks;
using app::kMaxReplayOffsetTicks;

std::string n(int64_t v) { return std::to_string(v); }

const std::string kOffset = n(kMaxReplayOffsetTicks);
const std::string kLatest = n(kMaxReplayClockTicks);

struct Case {
  const char* name;
  std::string lines;  // after the first line; "end 0" is added when there is no end line
  const char* says;   // in the message; nullptr: the file is read
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::unique_ptr<app::ReplayPlayer> parse(const Case& c, std::string& error) {
  std::string text = "ringrise-replay 2\n" + c.lines;
  if (c.lines.find("end ") == std::string::npos) text += "end 0\n";
  std::istringstream in(text);
  return app::ReplayPlayer::parse(in, c.name, &error);
}

class ReplayBounds : public ::testing::TestWithParam<Case> {};

TEST_P(ReplayBounds, AreKeptWholeOrTheFileIsRefused) {
  const Case& c = GetParam();
  std::string error;
  auto player = parse(c, error);
  if (!c.says) {
    EXPECT_TRUE(player) << error;
    return;
  }
  EXPECT_FALSE(player);
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

const char* kClock = "has a clock outside the years 1 to 9999 (line 2)";
const char* kZone = "has a time-zone offset of more than 18 hours (line 2)";
const char* kLong = "runs longer than a replay may: more than 5184000 frames";

INSTANTIATE_TEST_SUITE_P(
    Limits, ReplayBounds,
    ::testing::Values(
        // Inside the bounds, at their edges.
        Case{"clock_at_year_1", "clock 0 0\n", nullptr},
        Case{"local_clock_at_year_1", "clock " + kOffset + " -" + kOffset + "\n", nullptr},
        Case{"latest_clock", "clock " + kLatest + " 0\n", nullptr},
        Case{"latest_local_clock", "clock " + n(kMaxReplayClockTicks - kMaxReplayOffsetTicks) +
                                       " " + kOffset + "\n",
             nullptr},
        Case{"end_at_24_hours", "5184000 back\nend 5184000\n", nullptr},
        Case{"largest_seed", "seed 18446744073709551615\n", nullptr},
        Case{"longest_video", "ad-seconds 600\n", nullptr},
        Case{"screen_sides_at_limits", "screen 1 16384\n0 screen 16384 1\n", nullptr},
        Case{"pointer_at_limits", "0 down -1000000 1e+06\n0 move 1e-05 -0.5\n0 up 0 0\n",
             nullptr},
        // The clock and its offset at the limits of their type, and just past the bounds.
        Case{"clock_at_int64_max", "clock 9223372036854775807 0\n", kClock},
        Case{"clock_at_int64_min", "clock -9223372036854775808 0\n", kClock},
        Case{"clock_past_int64", "clock 9223372036854775808 0\n", kClock},
        Case{"clock_before_year_1", "clock -1 0\n", kClock},
        Case{"clock_past_the_latest", "clock " + n(kMaxReplayClockTicks + 1) + " 0\n", kClock},
        Case{"local_clock_before_year_1", "clock 0 -1\n", kClock},
        Case{"local_clock_past_the_latest", "clock " + kLatest + " 1\n", kClock},
        Case{"offset_at_int64_max", "clock 0 9223372036854775807\n", kZone},
        Case{"offset_at_int64_min", "clock " + kLatest + " -9223372036854775808\n", kZone},
        Case{"offset_past_18_hours", "clock " + kLatest + " -" + n(kMaxReplayOffsetTicks + 1) + "\n",
             kZone},
        Case{"clock_of_words", "clock soon 0\n", "is damaged at line 2"},
        // Frames past 24 hours of game time, as the end or as an input's frame.
        Case{"end_past_24_hours", "end 5184001\n", kLong},
        Case{"end_at_int64_max", "end 9223372036854775807\n", kLong},
        Case{"end_past_int64", "end 99999999999999999999\n", kLong},
        Case{"input_past_24_hours", "5184001 down 1 1\nend 5184001\n", kLong},
        Case{"negative_end", "end -1\n", "is damaged at line 2"},
        Case{"negative_input_frame", "-1 back\n", "is damaged at line 2"},
        // Every other number: whole, in range, nothing after it.
        Case{"negative_seed", "seed -1\n", "is damaged at line 2"},
        Case{"seed_past_uint64", "seed 18446744073709551616\n", "is damaged at line 2"},
        Case{"hex_seed", "seed 0x10\n", "is damaged at line 2"},
        Case{"seed_with_more_after_it", "seed 3 4\n", "is damaged at line 2"},
        Case{"video_past_600_seconds", "ad-seconds 600.5\n", "is damaged at line 2"},
        Case{"video_of_nan_seconds", "ad-seconds nan\n", "is damaged at line 2"},
        Case{"unknown_ad_mode", "ads sometimes\n", "is damaged at line 2"},
        Case{"offline_neither_0_nor_1", "offline 2\n", "is damaged at line 2"},
        Case{"screen_of_no_width", "screen 0 1920\n", "is damaged at line 2"},
        Case{"screen_past_int", "screen 4294967297 1920\n", "is damaged at line 2"},
        Case{"screen_change_past_limit", "0 screen 16385 100\n", "is damaged at line 2"},
        Case{"pointer_far_away", "0 down 1e7 0\n", "is damaged at line 2"},
        Case{"pointer_at_infinity", "0 down inf 0\n", "is damaged at line 2"},
        Case{"back_with_a_position", "0 back 1 1\n", "is damaged at line 2"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(ReplayBounds, TheLongestSessionAtTheLatestClockIsReadAsWritten) {
  std::istringstream in("ringrise-replay 2\nclock " + kLatest + " 0\n5184000 back\nend 5184000\n");
  std::string error;
  auto player = app::ReplayPlayer::parse(in, "longest", &error);
  ASSERT_TRUE(player) << error;
  EXPECT_EQ(player->frames(), app::kMaxReplayFrames);
  EXPECT_EQ(player->header().clockUtcTicks, kMaxReplayClockTicks);
}

// The settings a recording starts with are the ones its replay reads back,
// every field of them, each away from its default.
TEST(ReplaySession, TheRecordedSettingsAreTheOnesReadBack) {
  test::TempFolder dir;
  app::SessionSettings written;
  written.seed = 18446744073709551615u;
  written.ads = "skip";
  written.adSeconds = 2.5f;
  written.offline = true;
  written.clockUtcTicks = kMaxReplayClockTicks - kMaxReplayOffsetTicks;
  written.clockOffsetTicks = -kMaxReplayOffsetTicks;
  written.screenWidth = 720;
  written.screenHeight = 1280;
  std::string error;
  auto recorder = app::ReplayRecorder::create(dir / "session.replay", written, &error);
  ASSERT_TRUE(recorder) << error;
  ASSERT_TRUE(recorder->finish(&error)) << error;
  auto player = app::ReplayPlayer::load(dir / "session.replay", &error);
  ASSERT_TRUE(player) << error;
  EXPECT_TRUE(player->header() == written);
  EXPECT_EQ(player->header().seed, written.seed);
  EXPECT_EQ(player->header().ads, "skip");
  EXPECT_EQ(player->header().offline, true);
}

// A session whose seed was never drawn cannot be replayed: nothing is written.
TEST(ReplaySession, ASessionWithoutASeedIsNotRecorded) {
  test::TempFolder dir;
  std::string error;
  EXPECT_FALSE(app::ReplayRecorder::create(dir / "session.replay", {}, &error));
  EXPECT_NE(error.find("no seed"), std::string::npos) << error;
  EXPECT_FALSE(std::ifstream(dir / "session.replay").good());
}

// A file without a seed line plays seed 0, as it always has.
TEST(ReplaySession, AFileWithoutASeedPlaysSeedZero) {
  std::istringstream in("ringrise-replay 2\nend 0\n");
  std::string error;
  auto player = app::ReplayPlayer::parse(in, "seedless", &error);
  ASSERT_TRUE(player) << error;
  EXPECT_EQ(player->header().seed, std::optional<uint64_t>(0));
}

}  // namespace
