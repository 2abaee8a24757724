#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "tests/support/play_fixture.h"

namespace game {
namespace {

TEST(Tower, FiveBottomRingsAtFixedHeights) {
  test::PlayWorld p(1);
  auto rings = p.rings();
  ASSERT_EQ(rings.size(), 5u);
  const float heights[] = {-3.2f, -1.4f, 0.4f, 2.2f, 4.0f};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(rings[i]->transform().position().y, heights[i], 1e-4f);
    // atoi gives 0 for a name that isn't a number, so the lower bound catches that too.
    int n = std::atoi(rings[i]->name().c_str());
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 24) << "a ring is named by its template number";
  }
}

struct BandCase {
  int level, minRings, maxRings, spikes;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << "Level" << c.level; }
class TowerBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(TowerBands, RingAndSpikeCountsFollowTheLevel) {
  BandCase c = GetParam();
  for (uint64_t seed : {1u, 2u, 3u}) {
    test::PlayWorld p(c.level, seed);
    UIManager& ui = p.ui();
    EXPECT_GE(ui.circleCount, c.minRings) << c.level;
    EXPECT_LE(ui.circleCount, c.maxRings) << c.level;
    EXPECT_EQ(ui.spikeCount, c.spikes);
    EXPECT_EQ(int(ui.spikeInt.size()), c.spikes);
    for (int s : ui.spikeInt) {
      EXPECT_GE(s, 5);
      EXPECT_LE(s, ui.circleCount - 4 + 2) << "drawn below circleCount - 3, moved on by two at most";
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Levels, TowerBands,
                         ::testing::Values(BandCase{1, 10, 11, 0}, BandCase{6, 12, 14, 1},
                                           BandCase{40, 31, 32, 3}, BandCase{120, 45, 51, 5},
                                           BandCase{400, 60, 61, 7}),
                         ::test::PrintedName());

// PlayWorld stores nothing for level 0, so the first case is a fresh profile. A negative level has
// no band, so the counts stay as a newly made UIManager has them.
TEST(Tower, LevelZeroBecomesOneAndNegativeLevelsKeepTheSceneValues) {
  test::PlayWorld zero(0);
  EXPECT_EQ(zero.prefs().getInt(keys::kLevel), 1);
  test::PlayWorld negative(-3);
  EXPECT_EQ(negative.prefs().getInt(keys::kLevel), -3);
  UIManager defaults;
  EXPECT_EQ(negative.ui().circleCount, defaults.circleCount);
  EXPECT_EQ(negative.ui().spikeCount, defaults.spikeCount);
}

TEST(Tower, RingsTurnOnlyOnceTheBallComesNear) {
  test::PlayWorld p(1);
  p.startPlay();
  p.frames(30);
  auto rings = p.rings();
  // The ball rests on the base: only the first ring is within reach.
  auto* first = rings[0]->getComponent<Rotator>();
  auto* third = rings[2]->getComponent<Rotator>();
  EXPECT_TRUE(first->abc);
  EXPECT_FALSE(third->abc);
  rt::Quat before = rings[2]->transform().rotation();
  p.frames(30);
  EXPECT_EQ(rings[2]->transform().rotation(), before);
  // The sign of the speed is the direction of turning, so only its size is held to level 1's spin
  // band.
  EXPECT_GE(std::fabs(first->rotateSpeed), 0.8f);
  EXPECT_LE(std::fabs(first->rotateSpeed), 1.3f);
}

}  // namespace
}  // namespace game
