/*
 * Checks how elapsed real time is turned into a number of fixed 1/60 s game frames. The pacer
 * keeps the unused remainder between calls to advance, so results depend on the calls before, and
 * the tests start from a new pacer for each sequence. Time beyond the catch-up cap is dropped and
 * counted.
 */
#include "runtime/loop/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rt {
namespace {

constexpr double kFrame = FramePacer::kFrameSeconds;

TEST(FramePacer, RunsTheWholeFramesInTheRealTimeThatPassed) {
  struct Case {
    const char* name;
    // Parallel to frames: the loop indexes both by turn, so they need the same length.
    std::vector<double> intervals;  // real seconds between loop turns
    std::vector<int> frames;        // frames run after each
  };
  // 33 ms falls 0.33 ms short of two frames, so plain division would give 1. With 10 ms turns the
  // sum goes 10, 20 (run one, keep 3.3), 13.3, 23.3 (run one).
  const Case cases[] = {
      {"one 60 Hz vsync", {kFrame}, {1}},
      {"33 ms is two frames", {0.033}, {2}},
      {"50 ms is three frames", {0.050}, {3}},
      {"120 Hz display: a frame every other turn", {kFrame / 2, kFrame / 2, kFrame / 2, kFrame / 2}, {0, 1, 0, 1}},
      {"10 ms turns carry the remainder", {0.010, 0.010, 0.010, 0.010}, {0, 1, 0, 1}},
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

TEST(FramePacer, AfterTheCapTheDroppedTimeIsGoneAndCounted) {
  FramePacer pacer;
  EXPECT_EQ(pacer.advance(1.0), FramePacer::kMaxCatchUpFrames);
  EXPECT_EQ(pacer.droppedFrames(), 60 - FramePacer::kMaxCatchUpFrames);
  EXPECT_EQ(pacer.accumulated(), 0);
  EXPECT_NEAR(pacer.secondsUntilNextFrame(), kFrame, 1e-12);
  pacer.advance(0.004);
  EXPECT_NEAR(pacer.secondsUntilNextFrame(), kFrame - 0.004, 1e-9);
  pacer.reset();
  EXPECT_EQ(pacer.advance(kFrame * 0.5), 0);
}

}  // namespace
}  // namespace rt
