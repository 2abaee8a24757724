// The float formatter used where the standard library has none must print
// exactly what std::to_chars prints: stored profiles and their dumps are
// compared across builds.
#include "runtime/math/std_compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

std::string library(float v) {
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

std::string ours(float v) {
  char text[64];
  auto r = rt::shortestFloatChars(text, text + sizeof text, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(text, r.ptr);
}

float fromBits(uint32_t bits) { return rt::bitCast<float>(bits); }

TEST(ShortestFloatChars, NamedValuesPrintAsTheLibraryDoes) {
  struct Case {
    const char* name;
    float value;
  };
  const Case cases[] = {
      {"zero", 0.0f},
      {"negative zero", -0.0f},
      {"one", 1.0f},
      {"tenth", 0.1f},
      {"thousandth (fixed wins a tie)", 0.001f},
      {"hundred thousandth", 0.00001f},
      {"hundred", 100.0f},
      {"ten billion", 1e10f},
      {"1.5e-7", 1.5e-7f},
      {"123456.7", 123456.7f},
      {"negative", -2.75f},
      {"largest", std::numeric_limits<float>::max()},
      {"smallest normal", std::numeric_limits<float>::min()},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"negative infinity", -std::numeric_limits<float>::infinity()},
      {"quiet nan", std::numeric_limits<float>::quiet_NaN()},
      {"negative nan", -std::numeric_limits<float>::quiet_NaN()},
      {"2^24", 16777216.0f},
      {"2^24 + 2", 16777218.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(ours(c.value), library(c.value)) << c.name;
}

// Powers of two are where the range that reads back is lopsided: the nearest
// shortest text may not read back while its neighbour does.
TEST(ShortestFloatChars, EveryPowerOfTwoAndItsNeighbours) {
  for (int e = -149; e <= 127; ++e) {
    float p = std::ldexp(1.0f, e);
    for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, 1e38f)})
      ASSERT_EQ(ours(v), library(v)) << "2^" << e;
  }
}

TEST(ShortestFloatChars, ManyRandomBitPatterns) {
  std::mt19937 random(12345);
  for (int i = 0; i < 100000; ++i) {
    float v = fromBits(static_cast<uint32_t>(random()));
    ASSERT_EQ(ours(v), library(v)) << "bits " << std::hex << rt::bitCast<uint32_t>(v);
  }
}

TEST(ShortestFloatChars, GameLikeValuesWithFewDigits) {
  // Prices, volumes and seconds: values typed with few decimals.
  for (int i = -20000; i <= 20000; ++i) {
    float v = static_cast<float>(i) / 100.0f;
    ASSERT_EQ(ours(v), library(v)) << i;
  }
}

TEST(ShortestFloatChars, RefusesATooSmallBuffer) {
  char text[3];
  auto r = rt::shortestFloatChars(text, text + sizeof text, 1234.5f);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, text + sizeof text);
}

}  // namespace

namespace {

// The reader used where the library has no double from_chars must accept,
// refuse and stop exactly where std::from_chars does.
TEST(DecimalFromChars, ReadsAndStopsAsTheLibraryDoes) {
  const char* texts[] = {
      "5", "2.5", "-3", "1e-05", "1E5", ".5", "5.", "-.5", "0", "-0", "007",
      "1e", "1e+", "1e+x", "2.5e3junk", "12abc", "inf", "-inf", "INFINITY", "infinit",
      "nan", "-nan", "nan(123)", "nan(", "NaN(x_y)z", "", "-", "+1", " 1", ".", "-.",
      "0x10", "e5", "1.5.5", "1e400", "-1e400", "123456789012345678901234567890",
      "0.1000000000000000055511151231257827", "2.2250738585072014e-308", "4.9e-324", "1e-400", "-1e-400", "0e999999",
  };
  for (const char* t : texts) {
    std::string_view text(t);
    const char* last = text.data() + text.size();
    double a = 42, b = 42;
    auto ra = std::from_chars(text.data(), last, a);
    auto rb = rt::decimalFromChars(text.data(), last, b);
    EXPECT_EQ(rb.ec, ra.ec) << '"' << t << '"';
    EXPECT_EQ(rb.ptr - text.data(), ra.ptr - text.data()) << '"' << t << '"';
    if (ra.ec == std::errc()) {
      if (std::isnan(a))
        EXPECT_TRUE(std::isnan(b) && std::signbit(a) == std::signbit(b)) << '"' << t << '"';
      else
        EXPECT_EQ(rt::bitCast<uint64_t>(b), rt::bitCast<uint64_t>(a)) << '"' << t << '"';
    }
  }
}

}  // namespace
