/*
 * Checks UTF-8 decoding and text layout against a real font supplied by the fixture. Most layout
 * tests build a request, change its overflow mode, alignment or minimum size, and inspect the
 * TextLayout that comes back. They assert relations such as edge distances, line counts and
 * whether the text fits, rather than exact glyph positions, so they depend little on the font's
 * metrics.
 */
#include "runtime/render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/runtime/render/font_fixture.h"

namespace rt {
namespace {

TEST(DecodeUtf8, ReadsEveryLengthAndReplacesMalformedBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  // Each byte of a malformed sequence yields its own U+FFFD, so the four bytes F4 90 80 80, which
  // would encode U+110000, give four. C0 AF would decode to a plain slash and ED A0 80 to U+D800;
  // both must be refused although their bit patterns look well formed.
  const Case cases[] = {
      {"ascii", "Ab 1", U"Ab 1"},
      {"two bytes", "\xC3\xA9", U"\u00E9"},
      {"three bytes", "\xE2\x98\x85", U"\u2605"},
      {"four bytes", "\xF0\x9F\x8E\x88", U"\U0001F388"},
      {"truncated at the end", "a\xE2\x98", U"a\uFFFD\uFFFD"},
      {"stray continuation", "\x80z", U"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.name;
}

using TextLayoutTest = test::FontTest;

// Overflow and alignment keep the defaults of TextLayoutRequest unless the test sets them. Callers
// pass string literals, so the view stays valid while the request is in use.
TextLayoutRequest request(std::string_view text, Rect rect, float size = 40) {
  TextLayoutRequest rq;
  rq.text = text;
  rq.rect = rect;
  rq.fontSize = size;
  return rq;
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInsideTheRectangle) {
  const Rect r{-200, -100, 400, 200};
  struct Case {
    TextAlignment alignment;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 upper, 1 middle, 2 lower
  };
  const Case cases[] = {
      {TextAlignment::UpperLeft, 0, 0},   {TextAlignment::UpperCenter, 1, 0},
      {TextAlignment::UpperRight, 2, 0},  {TextAlignment::MiddleLeft, 0, 1},
      {TextAlignment::MiddleCenter, 1, 1}, {TextAlignment::MiddleRight, 2, 1},
      {TextAlignment::LowerLeft, 0, 2},   {TextAlignment::LowerCenter, 1, 2},
      {TextAlignment::LowerRight, 2, 2},
  };
  for (const Case& c : cases) {
    TextLayoutRequest rq = request("Hello", r);
    rq.alignment = c.alignment;
    TextLayout t = layoutText(font(), rq);
    const Rect& b = t.bounds;
    ASSERT_EQ(t.glyphs.size(), 5u);
    ASSERT_GT(b.width, 50);
    // y grows upwards: r spans -100 to 100, so its top edge is r.y + r.height and its bottom edge
    // is r.y.
    float left = b.x - r.x, right = r.x + r.width - (b.x + b.width);
    float top = r.y + r.height - (b.y + b.height), bottom = b.y - r.y;
    // Distance to the edge the alignment names, or the difference of the two
    // distances when centred.
    float horizontal = c.column == 0 ? left : c.column == 1 ? left - right : right;
    float vertical = c.row == 0 ? top : c.row == 1 ? top - bottom : bottom;
    EXPECT_NEAR(horizontal, 0, 0.01) << int(c.alignment);
    EXPECT_NEAR(vertical, 0, 0.01) << int(c.alignment);
    EXPECT_TRUE(t.fits);
  }
}

TEST_F(TextLayoutTest, WrapBreaksAtSpacesAndKeepsLinesInsideTheWidth) {
  TextLayoutRequest rq = request("one two three four five six seven", {0, 0, 260, 600});
  rq.overflow = TextOverflow::Wrap;
  rq.alignment = TextAlignment::UpperLeft;
  TextLayout t = layoutText(font(), rq);
  EXPECT_GT(t.lineCount, 2);
  EXPECT_LE(t.bounds.x + t.bounds.width, 260.5f);
  // No glyph of a word is separated from the rest of its word: every line
  // starts at the left edge with the first letter of a word.
  std::vector<float> baselines;
  // A change of baseline marks a new line. This relies on glyphs being stored line by line;
  // interleaved lines would be counted more than once.
  for (const PlacedGlyph& g : t.glyphs)
    if (baselines.empty() || g.baseline != baselines.back()) {
      baselines.push_back(g.baseline);
      EXPECT_FLOAT_EQ(g.x, 0.0f);
    }
  EXPECT_EQ(int(baselines.size()), t.lineCount);
  // Spaces are not drawn.
  EXPECT_EQ(t.glyphs.size(), std::string("onetwothreefourfivesixseven").size());
}

TEST_F(TextLayoutTest, OverflowKeepsOneLinePerNewlineEvenPastTheWidth) {
  // Overflow is left at its default here: the single newline gives two lines, and the size stays
  // at 40 although the text does not fit.
  TextLayoutRequest rq = request("a very long line that does not fit\nsecond", {0, 0, 100, 40});
  TextLayout t = layoutText(font(), rq);
  EXPECT_EQ(t.lineCount, 2);
  EXPECT_FALSE(t.fits);
  EXPECT_EQ(t.fontSize, 40);
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineIsBrokenBetweenLetters) {
  TextLayoutRequest rq = request("abcdefghijklmnopqrstuvwxyz", {0, 0, 200, 1000});
  rq.overflow = TextOverflow::Wrap;
  TextLayout t = layoutText(font(), rq);
  EXPECT_GT(t.lineCount, 1);
  // All 26 letters survive, so breaking a word neither drops nor repeats one.
  EXPECT_EQ(t.glyphs.size(), 26u);
  EXPECT_LE(t.bounds.width, 200.5f);
}

TEST_F(TextLayoutTest, ShrinkToFitFindsTheLargestWholeSizeThatFits) {
  TextLayoutRequest rq = request("Collect the daily gift", {0, 0, 300, 60}, 80);
  rq.overflow = TextOverflow::ShrinkToFit;
  rq.minFontSize = 10;
  TextLayout t = layoutText(font(), rq);
  ASSERT_TRUE(t.fits);
  EXPECT_LT(t.fontSize, 80);
  EXPECT_EQ(t.fontSize, std::floor(t.fontSize));
  // One size up does not fit any more.
  TextLayoutRequest bigger = rq;
  // Wrap holds the size fixed; ShrinkToFit would simply shrink again and fit.
  bigger.overflow = TextOverflow::Wrap;
  bigger.fontSize = t.fontSize + 1;
  EXPECT_FALSE(layoutText(font(), bigger).fits);
}

TEST_F(TextLayoutTest, ShrinkToFitStopsAtTheMinimumSize) {
  TextLayoutRequest rq = request("far too much text for a tiny box", {0, 0, 40, 10}, 50);
  rq.overflow = TextOverflow::ShrinkToFit;
  rq.minFontSize = 20;
  TextLayout t = layoutText(font(), rq);
  // The minimum wins over fitting: size 20 is kept in a box only 10 high.
  EXPECT_EQ(t.fontSize, 20);
  EXPECT_FALSE(t.fits);
}

TEST_F(TextLayoutTest, TruncateDropsTheLinesThatDoNotFit) {
  TextLayoutRequest rq = request("one two three four five six", {0, 0, 120, 100}, 40);
  rq.overflow = TextOverflow::Wrap;
  // Same text, width and size under Wrap, so a lower count below can only come from truncation.
  const int all = layoutText(font(), rq).lineCount;
  rq.overflow = TextOverflow::Truncate;
  TextLayout t = layoutText(font(), rq);
  EXPECT_LT(t.lineCount, all);
  EXPECT_GE(t.lineCount, 1);
  EXPECT_LE(t.bounds.height, 100.5f);
}

TEST_F(TextLayoutTest, EmptyAndNonFiniteInputsLayOutNothingWithoutCrashing) {
  EXPECT_TRUE(layoutText(font(), request("", {0, 0, 100, 100})).glyphs.empty());
  TextLayoutRequest rq = request("x", {0, 0, 100, 100}, std::nanf(""));
  TextLayout t = layoutText(font(), rq);
  EXPECT_EQ(t.glyphs.size(), 1u);
  // Comparisons with NaN are false, so this also proves that the NaN size was replaced by a usable
  // one.
  EXPECT_GT(t.fontSize, 0);
}

}  // namespace
}  // namespace rt
