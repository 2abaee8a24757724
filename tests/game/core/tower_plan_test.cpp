#include <gtest/gtest.h>

#include "game/core/tower_plan.h"
#include "tests/support/case_names.h"

namespace game {
namespace {

// A generator that replays fixed integer draws, to force repeats.
TEST(SpikeNumbers, RepeatedDrawsMoveOnByOneThenTwo) {
  // Find a seed whose first three draws in [5, 8) repeat a value three times.
  for (uint64_t seed = 1; seed < 10000; ++seed) {
    rt::Random probe(seed);
    int a = probe.intRange(5, 8), b = probe.intRange(5, 8), c = probe.intRange(5, 8);
    if (a != b || b != c) continue;
    rt::Random r(seed);
    EXPECT_EQ(drawSpikeNumbers(r, 3, 11), (std::vector<int>{a, a + 1, a + 2}));
    return;
  }
  FAIL() << "no seed with three equal draws";
}

TEST(SpikeNumbers, StayInRangeAndCollapseToFiveForShortTowers) {
  rt::Random r(9);
  for (int i = 0; i < 200; ++i) {
    auto s = drawSpikeNumbers(r, 1, 14);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_GE(s[0], 5);
    EXPECT_LT(s[0], 11);
  }
  EXPECT_EQ(drawSpikeNumbers(r, 2, 8), (std::vector<int>{5, 6}));  // [5, 5) draws 5
  EXPECT_TRUE(drawSpikeNumbers(r, 0, 60).empty());
}

TEST(RingNames, CutSuffixAndPrefix) {
  EXPECT_EQ(ringNameFromInstance("obj7(Clone)"), "7");
  EXPECT_EQ(ringNameFromInstance("obj24(Clone)"), "24");
  EXPECT_EQ(ringNameFromInstance("x"), "");
}

struct WalkCase {
  std::vector<int> list;
  int ring;
  int placed;
  std::vector<int> left;
};

// "list 7 9 ring 3": the spike list walked for ring 3.
void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << "list";
  for (int ring : c.list) *os << " " << ring;
  *os << " ring " << c.ring;
}
class SpikeWalk : public ::testing::TestWithParam<WalkCase> {};
TEST_P(SpikeWalk, PlacesOnePerMatchSeen) {
  WalkCase c = GetParam();
  EXPECT_EQ(takeSpikesFor(c.list, c.ring), c.placed);
  EXPECT_EQ(c.list, c.left);
}
INSTANTIATE_TEST_SUITE_P(
    Lists, SpikeWalk,
    ::testing::Values(WalkCase{{7, 9}, 3, 0, {7, 9}}, WalkCase{{7, 9}, 7, 1, {9}},
                      // The duplicate slides into the removed slot and is skipped.
                      WalkCase{{7, 7}, 7, 1, {7}}, WalkCase{{7, 8, 7}, 7, 2, {8}},
                      WalkCase{{30}, 30, 1, {}}),
    ::test::PrintedName());

}  // namespace
}  // namespace game
