// Every ring the ball rises above counts exactly once, whatever the timing
// of the taps: scripted climbs through a tower without walls, timed so that
// the ball's small jump collider crosses a platform the ways the physics can
// miss (a step beginning a hair under the platform, or the whole platform
// crossed between two steps), with the timings around each, taps during a
// bounce and second taps in the air.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pass_script.h"

namespace game {
namespace {

using test::Crossing;
using test::PassScript;

// What a climb must leave: no ring under the ball's centre left uncounted,
// each counted ring counted once (one ring built per pass, as the tower
// grows), and the progress that says so.
void expectEveryRingRisenAboveCountedOnce(PassScript& p, const std::string& name) {
  BallController& ball = *p.ball;
  ASSERT_FALSE(ball.isOver) << name;
  float y = ball.transform().position().y;
  int solid = 0;
  for (rt::SceneObject* platform : p.platforms()) {
    float height = platform->transform().position().y;
    if (!PassScript::isTrigger(*platform))
      ++solid;
    else
      EXPECT_GT(height, y) << name << ": the ring at " << height << " was passed uncounted";
  }
  EXPECT_EQ(solid, ball.hitCount) << name;
  EXPECT_EQ(int(p.rings().size()), 5 + ball.hitCount) << name << ": one ring built per pass";
  EXPECT_EQ(ball.tempInt, 5 + ball.hitCount) << name;
  EXPECT_EQ(int(ball.prcntage), ball.hitCount * 100 / p.ui().circleCount) << name;
}

struct TapTiming {
  const char* name;
  int level;
  uint64_t seed;
  std::vector<int> waits;  // frames before each tap, counted from the last one's end
  // The crossing this timing makes (None: whatever it makes).
  Crossing shows = Crossing::None;
};

void PrintTo(const TapTiming& c, std::ostream* out) { *out << c.name; }

class PassTiming : public ::testing::TestWithParam<TapTiming> {};

TEST_P(PassTiming, CountsEveryRingTheBallRisesAboveOnce) {
  const TapTiming& c = GetParam();
  PassScript p(c.level, c.seed);
  p.play(c.waits);
  if (c.shows != Crossing::None) {
    ASSERT_TRUE(p.saw(c.shows)) << c.name << ": the climb no longer crosses a platform "
                                << test::crossingName(c.shows) << "; find its timing anew";
  }
  ASSERT_GE(p.ball->hitCount, 1) << c.name << ": the taps climbed nothing";
  expectEveryRingRisenAboveCountedOnce(p, c.name);
}

// Level 49, seed 90: after a double tap, the fourth tap's collider begins a
// step a hair under the third ring's platform and the next one over it.
// Level 49, seed 61: the fifth tap's collider crosses the fifth ring's
// platform between two steps, the way only the test along its path sees.
INSTANTIATE_TEST_SUITE_P(
    AroundEachGap, PassTiming,
    ::testing::Values(
        TapTiming{"HairUnder", 49, 90, {35, 3, 52, 75}, Crossing::HairUnder},
        TapTiming{"HairUnderTwoFramesEarly", 49, 90, {35, 3, 52, 73}},
        TapTiming{"HairUnderOneFrameEarly", 49, 90, {35, 3, 52, 74}},
        TapTiming{"HairUnderOneFrameLate", 49, 90, {35, 3, 52, 76}},
        TapTiming{"HairUnderTwoFramesLate", 49, 90, {35, 3, 52, 77}},
        TapTiming{"HairUnderSecondTapOneFrameSooner", 49, 90, {35, 2, 52, 75}},
        TapTiming{"HairUnderSecondTapOneFrameLater", 49, 90, {35, 4, 52, 75}},
        TapTiming{"OverInOneStep", 49, 61, {6, 45, 67, 51, 64}, Crossing::Over},
        TapTiming{"OverInOneStepTwoFramesEarly", 49, 61, {6, 45, 67, 51, 62}},
        TapTiming{"OverInOneStepOneFrameEarly", 49, 61, {6, 45, 67, 51, 63}},
        TapTiming{"OverInOneStepOneFrameLate", 49, 61, {6, 45, 67, 51, 65}},
        TapTiming{"OverInOneStepTwoFramesLate", 49, 61, {6, 45, 67, 51, 66}},
        TapTiming{"TapOnTheBounce", 1, 1, {0}},
        TapTiming{"TapOneFrameIntoTheBounce", 1, 1, {1}},
        TapTiming{"TapTwoFramesIntoTheBounce", 1, 1, {2}},
        TapTiming{"SecondTapAtOnce", 1, 1, {10, 0}},
        TapTiming{"SecondTapRising", 1, 1, {10, 4}},
        TapTiming{"SecondTapAtThePlatform", 1, 1, {10, 8}},
        TapTiming{"SecondTapAfterThePass", 1, 1, {10, 14}},
        TapTiming{"ThreeQuickTaps", 1, 1, {10, 3, 3}}),
    [](const ::testing::TestParamInfo<TapTiming>& timing) { return std::string(timing.param.name); });

}  // namespace
}  // namespace game

namespace game {
namespace {

// A pass the physics never reports (here the platform's collider is taken
// out of the physics while the ball rises through it) still counts once the
// ball's centre is above the platform, and builds its one ring.
TEST(Pass, APassTheTriggerNeverReportsCountsOnceTheBallIsAboveIt) {
  test::PlayWorld p(1);
  BallController& ball = p.startPlay();
  p.openEveryRing();
  rt::SceneObject* platform = test::PassScript::platformOf(*p.rings()[0]);
  ASSERT_NE(platform, nullptr);
  auto* collider = platform->getComponent<rt::MeshCollider>();
  float height = platform->transform().position().y;
  collider->setEnabled(false);
  p.jump();
  ASSERT_TRUE(p.runUntil([&] { return ball.hitCount == 1; }, 60)) << "the pass never counted";
  EXPECT_GT(ball.transform().position().y, height) << "counted with the ball above it";
  collider->setEnabled(true);  // solid now, for the ball to come back to rest on
  p.frames(60);
  EXPECT_EQ(ball.hitCount, 1);
  EXPECT_FALSE(collider->isTrigger());
  EXPECT_EQ(p.rings().size(), 6u) << "one ring built";
  EXPECT_GT(ball.transform().position().y, height) << "at rest on the ring passed";
}

}  // namespace
}  // namespace game
