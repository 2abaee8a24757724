/*
 * Checks the tables that map a level number to its ring draw, spike count and spin range. A
 * parameterised test looks up both bands for the first and last level of a band, so a boundary
 * moved by one level shows up as a mismatch. A plain test covers levels below 1, which must yield
 * no band at all.
 */
#include <gtest/gtest.h>

#include "game/level/level_bands.h"
#include "tests/support/case_names.h"

namespace game {
namespace {

struct BandCase {
  int level;
  int low, high, spikes;
  float minSpin, maxSpin;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BandCase's namespace.
// Level 76 prints as "Level76".
void PrintTo(const BandCase& c, std::ostream* os) { *os << "Level" << c.level; }

class Bands : public ::testing::TestWithParam<BandCase> {};

TEST_P(Bands, MatchTheTable) {
  BandCase c = GetParam();
  auto t = towerBandFor(c.level);
  auto s = spinBandFor(c.level);
  // Either lookup may come back empty, and the checks below dereference both, so an empty one must
  // end the case here.
  ASSERT_TRUE(t && s);
  EXPECT_EQ(t->ringDrawLow, c.low);
  EXPECT_EQ(t->ringDrawHigh, c.high);
  EXPECT_EQ(t->spikeCount, c.spikes);
  EXPECT_FLOAT_EQ(s->minDegreesPerFrame, c.minSpin);
  EXPECT_FLOAT_EQ(s->maxDegreesPerFrame, c.maxSpin);
}

// Both edges of every band.
INSTANTIATE_TEST_SUITE_P(
    Edges, Bands,
    ::testing::Values(BandCase{1, 10, 12, 0, 0.8f, 1.3f}, BandCase{5, 10, 12, 0, 0.8f, 1.3f},
                      BandCase{6, 12, 15, 1, 1.0f, 1.6f}, BandCase{10, 12, 15, 1, 1.0f, 1.6f},
                      BandCase{11, 17, 20, 1, 1.3f, 1.9f}, BandCase{15, 17, 20, 1, 1.3f, 1.9f},
                      BandCase{16, 20, 25, 2, 1.5f, 2.0f}, BandCase{25, 20, 25, 2, 1.5f, 2.0f},
                      BandCase{26, 26, 30, 2, 1.6f, 2.2f}, BandCase{35, 26, 30, 2, 1.6f, 2.2f},
                      BandCase{36, 31, 33, 3, 1.7f, 2.4f}, BandCase{45, 31, 33, 3, 1.7f, 2.4f},
                      BandCase{46, 34, 37, 3, 1.8f, 2.6f}, BandCase{55, 34, 37, 3, 1.8f, 2.6f},
                      BandCase{56, 38, 40, 4, 1.9f, 2.8f}, BandCase{75, 38, 40, 4, 1.9f, 2.8f},
                      BandCase{76, 41, 45, 5, 2.0f, 3.0f}, BandCase{100, 41, 45, 5, 2.0f, 3.0f},
                      BandCase{101, 45, 52, 5, 2.2f, 3.2f}, BandCase{200, 45, 52, 5, 2.2f, 3.2f},
                      BandCase{201, 53, 60, 6, 2.3f, 3.3f}, BandCase{350, 53, 60, 6, 2.3f, 3.3f},
                      BandCase{351, 60, 62, 7, 2.4f, 3.5f}, BandCase{400, 60, 62, 7, 2.4f, 3.5f},
                      BandCase{100000, 60, 62, 7, 2.4f, 3.5f}),
    ::test::PrintedName());

TEST(Bands, ZeroAndBelowHaveNoBand) {
  // Bands start at 1, so 0 is the nearest level without one. The streamed level tells which pass
  // of the loop failed.
  for (int level : {0, -1, -500}) {
    EXPECT_FALSE(towerBandFor(level)) << level;
    EXPECT_FALSE(spinBandFor(level)) << level;
  }
}

}  // namespace
}  // namespace game
