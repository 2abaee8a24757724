#include "runtime/loop/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/runtime/loop/simulated_display.h"

namespace rt {
namespace {

constexpr double kFrame = FramePacer::kFrameSeconds;

TEST(FramePacer, RunsTheWholeFramesInTheRealTimeThatPassed) {
  struct Case {
    const char* name;
    std::vector<double> intervals;  // real seconds between loop turns
    std::vector<int> frames;        // frames run after each
  };
  // Frame k is due k - 1/2 frames after the start.
  const Case cases[] = {
      {"one 60 Hz vsync", {kFrame}, {1}},
      {"33 ms is two frames", {0.033}, {2}},
      {"50 ms is three frames", {0.050}, {3}},
      {"120 Hz display: a frame every other turn", {kFrame / 2, kFrame / 2, kFrame / 2, kFrame / 2}, {1, 0, 1, 0}},
      {"10 ms turns carry the remainder", {0.010, 0.010, 0.010, 0.010}, {1, 0, 1, 0}},
      {"a 2 s hitch runs at most the cap", {2.0, kFrame}, {FramePacer::kMaxCatchUpFrames, 1}},
      {"time running backwards or NaN counts as nothing", {-1.0, std::nan(""), kFrame}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    for (size_t i = 0; i < c.intervals.size(); ++i)
      EXPECT_EQ(pacer.advance(c.intervals[i]), c.frames[i]) << c.name << ", turn " << i;
  }
}

TEST(FramePacer, JitteryVsyncIntervalsGiveExactlyOneFramePerTurn) {
  // A real 60 Hz display reports 16.2 .. 17.1 ms; without snapping, such
  // jitter would run 0 or 2 frames on some turns (a visible stutter).
  FramePacer pacer;
  const double jitter[] = {0.0162, 0.0171, 0.0165, 0.0168, 0.0166, 0.0169, 0.0163};
  int total = 0;
  for (int i = 0; i < 700; ++i) {
    // The seven intervals average about 16.629 ms. The shift brings that to about 16.665, so 700
    // turns drift by only about 1 ms.
    int n = pacer.advance(jitter[i % 7] + (kFrame - 0.01663));
    EXPECT_EQ(n, 1) << "turn " << i;
    total += n;
  }
  EXPECT_EQ(total, 700);
}

TEST(FramePacer, OverTimeTheGameKeepsRealTimeAtAnyDisplayRate) {
  for (double hz : {30.0, 60.0, 75.0, 144.0}) {
    FramePacer pacer;
    int frames = 0;
    for (int i = 0; i < int(hz) * 10; ++i) frames += pacer.advance(1.0 / hz);
    EXPECT_NEAR(frames, 600, 1) << hz << " Hz";
  }
}

// Displays a little off 60 Hz get one frame a turn, like an exact one, and
// a turn of two (or none) only as often as keeping real time needs: no
// drift, and no wavering of 0 and 2 around the moment of the correction,
// jitter or not.
TEST(FramePacer, DisplaysNear60HzKeepRealTimeWithinAFrameAndCorrectRarely) {
  struct Case {
    const char* name;
    double hz;
    double jitter;  // each turn's time off its vsync by up to this, seconds
  };
  const Case cases[] = {
      {"59.94 Hz", 59.94, 0},           {"59.94 Hz, jittery", 59.94, 0.0015},
      {"60.05 Hz", 60.05, 0},           {"60.05 Hz, jittery", 60.05, 0.0015},
      {"58 Hz", 58.0, 0},               {"62 Hz, jittery", 62.0, 0.0015},
      {"exactly 60 Hz, jittery", 60.0, 0.0015},
  };
  for (const Case& c : cases) {
    test::SimulatedDisplay display{c.hz, c.jitter};
    FramePacer pacer;
    const int64_t turns = int64_t(c.hz * 60 * 10);  // ten minutes
    int64_t frames = 0, corrections = 0, lastCorrection = -1'000'000, closest = 1'000'000;
    std::vector<double> lead;  // game time less real time after each turn
    double previous = 0;
    for (int64_t k = 1; k <= turns; ++k) {
      double at = display.turnTime(k);
      int n = pacer.advance(at - previous);
      previous = at;
      frames += n;
      lead.push_back(double(frames) * kFrame - at);
      if (n != 1) {
        ++corrections;
        closest = std::min(closest, k - lastCorrection);
        lastCorrection = k;
      }
    }
    // Real time less game time, over every window of a minute.
    const size_t minute = size_t(c.hz * 60);
    double worst = 0;
    for (size_t i = 0; i + minute < lead.size(); i += 7)
      for (size_t j = i; j < i + minute; j += 13) worst = std::max(worst, std::fabs(lead[j] - lead[i]));
    EXPECT_LE(worst, kFrame + 2 * c.jitter + 1e-9) << c.name;
    // Each correction makes up one frame of the drift, and none follows
    // another before the drift has built up again.
    double drift = std::fabs(double(turns) / c.hz * 60 - double(turns));  // frames over the run
    EXPECT_LE(corrections, int64_t(std::ceil(drift - 1e-6)) + (drift > 0 ? 1 : 0)) << c.name;
    if (corrections > 1) {
      double spacing = 1.0 / std::fabs(60.0 / c.hz - 1.0);  // turns between two needed corrections
      EXPECT_GE(closest, int64_t(spacing / 2)) << c.name << ": corrections came close together";
    }
    EXPECT_EQ(pacer.droppedFrames(), 0) << c.name;
  }
}

TEST(FramePacer, NoFrameRunsBeforeItsDueTimeLessTheLeadAllowed) {
  for (double hz : {30.0, 50.0, 59.94, 60.0, 60.05, 144.0}) {
    test::SimulatedDisplay display{hz, 0.001};
    FramePacer pacer;
    double previous = 0;
    for (int64_t k = 1; k <= int64_t(hz) * 120; ++k) {
      double at = display.turnTime(k);
      int n = pacer.advance(at - previous);
      previous = at;
      ASSERT_NEAR(pacer.now(), at, 1e-9);
      for (int i = 0; i < n; ++i)
        ASSERT_GE(at + 1e-9, pacer.frameInputDeadline(i)) << hz << " Hz, turn " << k;
    }
  }
}

TEST(FramePacer, AfterTheCapTheDroppedTimeIsGoneAndCounted) {
  FramePacer pacer;
  EXPECT_EQ(pacer.advance(1.0), FramePacer::kMaxCatchUpFrames);
  EXPECT_EQ(pacer.droppedFrames(), 60 - FramePacer::kMaxCatchUpFrames);
  // Frame 61 is due half a frame after the second, and the schedule kept its place.
  EXPECT_NEAR(pacer.secondsUntilNextFrame(), kFrame / 2, 1e-12);
  EXPECT_NEAR(pacer.frameInputDeadline(FramePacer::kMaxCatchUpFrames - 1),
              FramePacer::inputDeadlineOf(60), 1e-12);
  pacer.advance(0.004);
  EXPECT_NEAR(pacer.secondsUntilNextFrame(), kFrame / 2 - 0.004, 1e-9);
  pacer.reset();
  EXPECT_EQ(pacer.advance(kFrame * 0.4), 0);
  EXPECT_EQ(pacer.advance(kFrame * 0.2), 1) << "a new schedule: its first frame is due at half a frame";
}

}  // namespace
}  // namespace rt
