/*
 * Checks the table of ring templates and the functions that measure a ring's walls and gaps. A
 * ring is a circular mask of 12 sectors in which a set bit is a wall, and sector 11 borders sector
 * 0. The table tests walk the template numbers from 1 to kRingPatternCount, while the
 * parameterized test turns text rows into masks and compares the measured runs and gaps with
 * values written by hand.
 */
#include "game/scene/ring_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/support/case_names.h"

namespace game {
namespace {

// Character k sets sector k, so "XX.........." closes sectors 0 and 1; anything but 'X' is open. A
// row must not be longer than the mask.
SectorMask mask(const std::string& row) {
  SectorMask m;
  for (size_t k = 0; k < row.size(); ++k) m[k] = row[k] == 'X';
  return m;
}

TEST(RingPatterns, EveryTemplateLeavesASectorOpenAndHasAWall) {
  for (int n = 1; n <= kRingPatternCount; ++n) {
    SCOPED_TRACE("template " + std::to_string(n));
    SectorMask m = ringPattern(n);
    EXPECT_GE(m.count(), 1u);
    EXPECT_LT(m.count(), size_t(kRingSectors));
  }
}

TEST(RingPatterns, TheTableRunsFromWideGapsToNarrowOnes) {
  std::set<std::string> seen;
  int wide = 0, narrow = 0;
  for (int n = 1; n <= kRingPatternCount; ++n) {
    SectorMask m = ringPattern(n);
    EXPECT_TRUE(seen.insert(m.to_string()).second) << "template " << n << " repeats a pattern";
    // The two counts overlap: a template with gaps of 6 and 2 adds to both.
    if (widestGap(m) >= 6) ++wide;
    if (narrowestGap(m) <= 2) ++narrow;
  }
  EXPECT_GE(wide, 4);
  EXPECT_GE(narrow, 8);
  // The first templates are the easy ones, the last the narrow ones.
  EXPECT_GE(widestGap(ringPattern(1)), 9);
  EXPECT_EQ(widestGap(ringPattern(kRingPatternCount)), 1);
}

TEST(RingPatterns, OutOfRangeNumbersFallBackToTheFirstTemplate) {
  EXPECT_EQ(ringPattern(0), ringPattern(1));
  // 25 is out of range only while the table has fewer than 25 templates.
  EXPECT_EQ(ringPattern(25), ringPattern(1));
}

// A run is given by its first sector and its length, going round the circle: {10, 3} covers
// sectors 10, 11 and 0.
struct RunCase {
  const char* row;
  std::vector<std::pair<int, int>> runs;  // first, count
  int widest, narrowest;
};

// The row with its open sectors as 'o': "XXoooooooooo".
void PrintTo(const RunCase& c, std::ostream* os) {
  for (const char* at = c.row; *at; ++at) *os << (*at == '.' ? 'o' : *at);
}

class ClosedRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(ClosedRuns, SplitsTheWallsIntoRunsAndMeasuresTheGaps) {
  const RunCase& c = GetParam();
  SectorMask m = mask(c.row);
  auto runs = closedRuns(m);
  // Which run comes first is not part of the contract.
  std::sort(runs.begin(), runs.end(), [](SectorRun a, SectorRun b) { return a.first < b.first; });
  auto expected = c.runs;
  std::sort(expected.begin(), expected.end());
  // Stops the test on a size mismatch, since the loop indexes both lists together.
  ASSERT_EQ(runs.size(), expected.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first, expected[i].first) << "run " << i;
    EXPECT_EQ(runs[i].count, expected[i].second) << "run " << i;
  }
  EXPECT_EQ(widestGap(m), c.widest);
  EXPECT_EQ(narrowestGap(m), c.narrowest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedRuns,
    ::testing::Values(RunCase{"XX..........", {{0, 2}}, 10, 10},
                      // A run that wraps past sector 11 is one piece.
                      RunCase{"X.........XX", {{10, 3}}, 9, 9},
                      RunCase{
                          "X.X.X.X.X.X.", {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}, 1, 1},
                      RunCase{"XXX..XXXXXX.", {{5, 6}, {0, 3}}, 2, 1},
                      RunCase{"............", {}, 12, 12},
                      RunCase{"XXXXXXXXXXXX", {{0, 12}}, 0, 0}),
    ::test::PrintedName());

}  // namespace
}  // namespace game
