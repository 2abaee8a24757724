/*
 * Checks, without a GL context, how fragmentSourceFor rewrites the default float precision of a
 * shader's text. Each table row gives a driver kind, a source and the exact text expected back,
 * and one parameterised test compares them.
 */
#include "runtime/render/gl_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace rt {
namespace {

// One row; with software false the source must come back unchanged, whatever precision it states.
struct PrecisionCase {
  // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  bool software;
  std::string source, expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PrecisionCase's
// namespace; without it, failures would show the struct's raw bytes.
void PrintTo(const PrecisionCase& c, std::ostream* os) { *os << c.name; }

class FragmentPrecision : public ::testing::TestWithParam<PrecisionCase> {};

TEST_P(FragmentPrecision, IsFullOnASoftwareRasteriserAndLeftAloneOnAGpu) {
  EXPECT_EQ(fragmentSourceFor(GetParam().software, GetParam().source), GetParam().expected);
}

// Differs from kHigh in one word, so any other edit to the text fails the comparison.
const std::string kMedium = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() {}\n";
const std::string kHigh = "#version 300 es\nprecision highp float;\nout vec4 c;\nvoid main() {}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FragmentPrecision,
    ::testing::Values(
        PrecisionCase{"GpuKeepsMediump", false, kMedium, kMedium},
        PrecisionCase{"SoftwareGetsHighp", true, kMedium, kHigh},
        PrecisionCase{"SoftwareLowpToo", true,
                      "precision lowp float;\nvoid main() {}\n",
                      "precision highp float;\nvoid main() {}\n"},
        PrecisionCase{"HighpStaysAsItIs", true, kHigh, kHigh},
        // Two shader parts pasted together each say their precision.
        PrecisionCase{"EveryStatementIsChanged", true,
                      "precision mediump float;\nfloat a;\nprecision mediump float;\n",
                      "precision highp float;\nfloat a;\nprecision highp float;\n"},
        // Only the float default changes: a sampler's or an int's stays.
        PrecisionCase{"OtherTypesUntouched", true,
                      "precision mediump int;\nprecision mediump sampler2D;\n",
                      "precision mediump int;\nprecision mediump sampler2D;\n"}),
    [](const ::testing::TestParamInfo<PrecisionCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace rt
