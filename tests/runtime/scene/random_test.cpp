/*
 * Checks the ranges and the repeatability of Random. Seeds are fixed, so each run draws the same
 * numbers and a failure can be reproduced.
 */
#include <gtest/gtest.h>

#include "runtime/scene/Random.h"
#include "tests/support/case_names.h"

namespace rt {
namespace {

struct IntCase {
  int a, b;
  int lo, hi;  // every draw lies in [lo, hi]
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << "from " << c.a << " to " << c.b; }

class IntDraws : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntDraws, StayInsideTheHalfOpenRange) {
  IntCase c = GetParam();
  Random r(7);
  // Bounds checks alone would pass for a generator stuck on one value; these flags require both
  // ends to turn up.
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < 5000; ++i) {
    int v = r.intRange(c.a, c.b);
    ASSERT_GE(v, c.lo);
    ASSERT_LE(v, c.hi);
    sawLo |= v == c.lo;
    sawHi |= v == c.hi;
  }
  EXPECT_TRUE(sawLo);
  EXPECT_TRUE(sawHi);
}

// The upper bound is excluded, so 10 to 12 gives 10 or 11. An empty or reversed range, such as 5
// to 2, yields its first bound.
INSTANTIATE_TEST_SUITE_P(Bounds, IntDraws,
                         ::testing::Values(IntCase{1, 25, 1, 24}, IntCase{10, 12, 10, 11},
                                           IntCase{0, 1, 0, 0}, IntCase{5, 5, 5, 5},
                                           IntCase{5, 2, 5, 5}, IntCase{-3, 0, -3, -1},
                                           IntCase{1, 11, 1, 10}),
                         ::test::PrintedName());

TEST(FloatDraws, CoverTheClosedRangeAndStayInside) {
  Random r(3);
  // Starting far outside the range makes the first draw replace both.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 200000; ++i) {
    float v = r.floatRange(0.8f, 1.3f);
    ASSERT_GE(v, 0.8f);
    ASSERT_LE(v, 1.3f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // About 40 of the 200000 draws should fall within 0.0001 of each end, as the range is 0.5 wide.
  EXPECT_LT(lo, 0.8001f);
  EXPECT_GT(hi, 1.2999f);
  EXPECT_EQ(r.floatRange(2.0f, 2.0f), 2.0f);
}

TEST(RandomSeed, SameSeedSameSequenceGoldenValues) {
  Random a(12345), b(12345);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.nextU32(), b.nextU32());
  // Golden values: a change here breaks every recorded replay.
  Random g(1);
  std::vector<int> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(g.intRange(1, 25));
  EXPECT_EQ(draws, (std::vector<int>{16, 15, 13, 20, 19, 9}));
  Random f(1);
  // Both draws advance the same generator, so swapping these two lines would change the expected
  // values.
  EXPECT_FLOAT_EQ(f.floatRange(0, 1), 0.32893643f);
  EXPECT_FLOAT_EQ(f.floatRange(0.8f, 1.3f), 1.0085114f);
}

}  // namespace
}  // namespace rt
