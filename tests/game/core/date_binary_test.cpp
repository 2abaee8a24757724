/*
 * Checks the 64-bit date form by taking a local time through encoding, decimal text, parsing and
 * decoding against a fake clock. The low 62 bits carry the ticks and the top two the kind, so the
 * clock's offset matters for the local kind alone. The last suite fixes which texts the parser
 * takes at all.
 */
#include <gtest/gtest.h>

#include "game/core/date_binary.h"
#include "tests/support/case_names.h"
#include "tests/support/fake_clock.h"

namespace game {
namespace {

TEST(DateBinary, LocalTimesAreStoredAsNegativeDecimalText) {
  test::FakeClock clock;
  clock.setOffsetHours(2);
  // The local kind sets the top bit, which makes the signed value negative; hence the minus sign
  // below.
  int64_t stored = encodeLocalDateTime(clock.localNowTicks(), clock);
  std::string text = formatBinary(stored);
  EXPECT_EQ(text[0], '-');
  // The low 62 bits hold the UTC instant.
  EXPECT_EQ(uint64_t(stored) & 0x3FFF'FFFF'FFFF'FFFFULL, uint64_t(clock.utc));
  EXPECT_EQ(decodeToLocalTicks(*parseBinary(text), clock), clock.localNowTicks());
}

TEST(DateBinary, SameInstantAfterATimeZoneChange) {
  test::FakeClock clock;
  clock.setOffsetHours(-5);
  int64_t stored = encodeLocalDateTime(clock.localNowTicks() + 3600 * kTicksPerSecond, clock);
  clock.setOffsetHours(9);  // the player flew to another zone
  // Encoded at UTC-5 and decoded at UTC+9: both local readings now carry the same offset, so their
  // difference stays 3600 s.
  int64_t left = decodeToLocalTicks(stored, clock) - clock.localNowTicks();
  EXPECT_EQ(left, 3600 * kTicksPerSecond);
}

TEST(DateBinary, OtherKindsDecodeTheirTicksAsTheyAre) {
  test::FakeClock clock;
  clock.setOffsetHours(3);
  // Bit 62 alone marks UTC. The 3 hour offset must not be added to it, nor to the plain 12345
  // below, whose kind bits are zero.
  int64_t utcKind = int64_t(uint64_t(clock.utc) | 0x4000'0000'0000'0000ULL);
  EXPECT_EQ(decodeToLocalTicks(utcKind, clock), clock.utc);
  EXPECT_EQ(decodeToLocalTicks(12345, clock), 12345);
}

struct ParseCase {
  const char* text;
  bool ok;
};

// The text spelled out, so that "12 ", " 12" and "+12" have names of their
// own and "0" is not taken for a case's number: "text plus 12".
std::string nameOf(const ParseCase& c) {
  std::string name = *c.text ? "text " : "text empty";
  for (const char* at = c.text; *at; ++at) {
    if (*at == ' ')
      name += " space ";
    else if (*at == '+')
      name += " plus ";
    else if (*at == '-')
      name += " minus ";
    else
      name += *at;
  }
  return name;
}
void PrintTo(const ParseCase& c, std::ostream* os) { *os << nameOf(c); }
class ParseBinary : public ::testing::TestWithParam<ParseCase> {};
// 9223372036854775807 is the largest int64_t, so the same text ending in 8 overflows and must give
// no value, while with a minus sign it is the smallest and still fits.
TEST_P(ParseBinary, AcceptsOnlySignedDecimal64) {
  auto r = parseBinary(GetParam().text);
  EXPECT_EQ(r.has_value(), GetParam().ok) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseBinary,
    ::testing::Values(ParseCase{"-8584956170385809856", true}, ParseCase{"0", true},
                      ParseCase{"9223372036854775807", true},
                      ParseCase{"-9223372036854775808", true},
                      ParseCase{"9223372036854775808", false}, ParseCase{"", false},
                      ParseCase{" 12", false}, ParseCase{"12 ", false}, ParseCase{"+12", false},
                      ParseCase{"1e9", false}, ParseCase{"soon", false}, ParseCase{"--1", false}),
    ::test::PrintedName());

}  // namespace
}  // namespace game
