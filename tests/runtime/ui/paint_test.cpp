/*
 * Paints shapes into sprites and checks the pixels, then checks the rules of Sprite itself. Shapes
 * are judged by total alpha, which should equal the area known from geometry, and by single pixels
 * where an edge, a notch or a hole matters. The Sprite tests cover size checks, ids across moves
 * and copies, and deferred painting, where the paint function waits until pixels are first read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "runtime/ui/sprite_paint.h"

namespace rt {
namespace {

constexpr Color kRed{1, 0, 0, 1};

// Sum of alpha over the sprite: the painted area in pixels.
float coverage(const Sprite& s) {
  float sum = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) sum += s.colorAt(x, y).a;
  return sum;
}

struct AreaCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*paint)(Sprite&);
  float expectedArea;
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class PaintedArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(PaintedArea, MatchesTheShapesArea) {
  Sprite s("shape", 128, 128);
  GetParam().paint(s);
  EXPECT_NEAR(coverage(s), GetParam().expectedArea, GetParam().expectedArea * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PaintedArea,
    ::testing::Values(AreaCase{"circle",
                               [](Sprite& s) {
                                 // About 5027 pixels, which the 1 percent tolerance allows to be
                                 // off by about 50.
                                 paintCircle(s, {64, 64}, 40, kRed);
                               },
                               kPi * 40 * 40},
                      AreaCase{"ring",
                               [](Sprite& s) {
                                 // The last number is the thickness, measured inwards from the
                                 // outer radius 50, so the hole has radius 40.
                                 paintRing(s, {64, 64}, 50, 10, kRed);
                               },
                               kPi*(50 * 50 - 40 * 40)},
                      AreaCase{"roundedRect",
                               [](Sprite& s) {
                                 // A square corner of side 20 loses what a quarter circle leaves
                                 // over; the four together lose (4 - pi) * 400, about 343 of 6000.
                                 paintRoundedRect(s, {14, 24}, {114, 84}, 20, kRed);
                               },
                               100 * 60 - (4 - kPi) * 20 * 20},
                      AreaCase{"pillFromAHugeRadius",
                               [](Sprite& s) {
                                 // A radius of 999 has to be cut to half the shorter side, 20.
                                 // What remains is a 60 x 40 middle and two half discs.
                                 paintRoundedRect(s, {14, 44}, {114, 84}, 999, kRed);
                               },
                               60 * 40 + kPi * 20 * 20},
                      AreaCase{"triangle",
                               [](Sprite& s) {
                                 paintTriangle(s, {10, 10}, {110, 10}, {10, 90}, kRed);
                               },
                               100 * 80 / 2.0f},
                      AreaCase{"triangleOtherWinding",
                               [](Sprite& s) {
                                 // The same corners in the other order: a fill that relied on the
                                 // sign of the edge tests would paint nothing for one of the two.
                                 paintTriangle(s, {10, 10}, {10, 90}, {110, 10}, kRed);
                               },
                               100 * 80 / 2.0f},
                      AreaCase{"line",
                               [](Sprite& s) {
                                 // The 10 is the full width, and the round ends reach 5 past each
                                 // end point, adding one whole disc of radius 5.
                                 paintLine(s, {20, 64}, {108, 64}, 10, kRed);
                               },
                               88 * 10 + kPi * 5 * 5},
                      AreaCase{"sector",
                               [](Sprite& s) {
                                 paintSector(s, {64, 64}, 50, 0, 90, kRed);
                               },
                               kPi * 50 * 50 / 4}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Paint, EdgesAreAntiAliasedAndInsidesSolid) {
  Sprite s("dot", 64, 64);
  paintCircle(s, {32, 32}, 20.3f, kRed);
  EXPECT_EQ(s.colorAt(32, 32), kRed);
  EXPECT_EQ(s.colorAt(2, 2).a, 0.0f);
  // Along the row through the centre the edge pixel is partly covered.
  float edge = s.colorAt(52, 32).a;  // centre 52.5 is 0.2 outside the radius
  EXPECT_GT(edge, 0.1f);
  EXPECT_LT(edge, 0.9f);
}

TEST(Paint, ConcaveStarLeavesItsNotchesEmpty) {
  Sprite s("star", 128, 128);
  auto pts = starPoints({64, 64}, 60, 25, 5);
  // The outline turns inwards at the inner points, so filling it as if it were convex would also
  // fill the notches.
  paintPolygon(s, pts, kRed);
  EXPECT_EQ(s.colorAt(64, 64).a, 1.0f);  // centre
  EXPECT_EQ(s.colorAt(64, 110).a, 1.0f) << "the top tip";
  // Straight down lies between the two lower tips, beyond the inner radius.
  EXPECT_EQ(s.colorAt(64, 64 - 45).a, 0.0f);
}

TEST(Paint, ErasingCutsAHole) {
  Sprite s("gear", 64, 64);
  paintCircle(s, {32, 32}, 28, kRed);
  // Erasing takes alpha away by coverage. The second check pixel is about 20.5 from the centre,
  // between the radii 10 and 28, and has to stay solid.
  paintCircle(s, {32, 32}, 10, kRed, Blend::Erase);
  EXPECT_EQ(s.colorAt(32, 32).a, 0.0f);
  EXPECT_EQ(s.colorAt(32, 52).a, 1.0f);
}

TEST(Paint, OverBlendsStraightAlpha) {
  Sprite s("bg", 4, 4);
  paintFill(s, {0, 0, 1, 1});
  // Half-transparent red over opaque blue gives 0.5 of each and keeps alpha at 1. Radius 0 makes
  // the shape a plain rectangle, and the tolerance leaves room for 8-bit channels.
  paintRoundedRect(s, {0, 0}, {4, 4}, 0, {1, 0, 0, 0.5f});
  Color c = s.colorAt(1, 1);
  EXPECT_NEAR(c.r, 0.5f, 0.01f);
  EXPECT_NEAR(c.b, 0.5f, 0.01f);
  EXPECT_EQ(c.a, 1.0f);
}

TEST(Paint, GradientRunsBottomToTop) {
  Sprite s("sky", 2, 100);
  Color bottom = Color::rgb(0x2040a0), top = Color::rgb(0xd0e8ff);
  paintVerticalGradient(s, bottom, top);
  // Row 0 is the bottom of the picture, so y grows upwards as it does on the canvas.
  EXPECT_NEAR(s.colorAt(0, 0).b, bottom.b, 0.01f);
  EXPECT_NEAR(s.colorAt(0, 99).r, top.r, 0.01f);
  EXPECT_LT(s.colorAt(1, 10).r, s.colorAt(1, 90).r);
}

TEST(Sprite, RejectsBadSizesWithAClearMessage) {
  EXPECT_THROW(Sprite("bad", 0, 10), std::invalid_argument);
  EXPECT_THROW(Sprite("bad", 10, Sprite::kMaxSide + 1), std::invalid_argument);
  try {
    // A 4 x 4 sprite needs 4 * 4 * 4 = 64 bytes. The message has to name the sprite and that
    // count, so a bad asset can be found from the text alone.
    Sprite("icon", 4, 4, std::vector<uint8_t>(10));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("icon"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("64 expected"), std::string::npos);
  }
}

TEST(Sprite, IdsAreUniqueAndSurviveMovesButNotCopies) {
  Sprite a("a", 2, 2);
  Sprite b("b", 2, 2);
  EXPECT_NE(a.id(), b.id());
  uint64_t id = a.id();
  // A move carries the same picture on and keeps the id, while a copy can be painted separately
  // and needs its own. The source is not used again after the move.
  Sprite moved(std::move(a));
  EXPECT_EQ(moved.id(), id);
  Sprite copy(moved);
  EXPECT_NE(copy.id(), id);
  SpriteRef shared = Sprite::share(std::move(moved));
  EXPECT_EQ(shared->id(), id);
  EXPECT_EQ(shared->nativeSize(), (Vec2{2, 2}));
}

TEST(Sprite, DeferredSpriteIsPaintedOnceOnItsFirstRead) {
  int paints = 0;
  // The painter holds a reference to paints, so the counter has to outlive every read that may
  // still run it.
  SpriteRef lazy = Sprite::deferred("dot", 8, 4, [&paints](Sprite& s) {
    ++paints;
    paintFill(s, Color{1, 0, 0, 1});
  });
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(lazy->nativeSize(), (Vec2{8, 4}));  // the size needs no paint
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(lazy->colorAt(7, 3), (Color{1, 0, 0, 1}));
  EXPECT_EQ(lazy->pixels().size(), 8u * 4u * 4u);
  // Two reads of different kinds, colorAt and pixels, have happened by now, and they share a
  // single paint.
  EXPECT_EQ(paints, 1);

  Sprite eager("dot", 8, 4);
  paintFill(eager, Color{1, 0, 0, 1});
  EXPECT_EQ(lazy->pixels(), eager.pixels());
}

TEST(Sprite, CopyOfAnUnpaintedDeferredSpriteHoldsItsPicture) {
  SpriteRef lazy =
      Sprite::deferred("dot", 2, 2, [](Sprite& s) { paintFill(s, Color{0, 1, 0, 1}); });
  // The source has not been read yet, so the copy must not end up with the blank pixels from
  // before painting.
  Sprite copy(*lazy);
  EXPECT_NE(copy.id(), lazy->id());
  EXPECT_EQ(copy.colorAt(1, 1), (Color{0, 1, 0, 1}));
}

TEST(Sprite, DeferredSpriteOfABadSizeFailsAtOnce) {
  // The painter is empty and nothing is read, so the exception can come only from the size check
  // in deferred() itself, not from a later first read.
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, -1}, std::pair{Sprite::kMaxSide + 1, 1}})
    EXPECT_THROW(Sprite::deferred("bad", w, h, [](Sprite&) {}), std::invalid_argument) << w << "x" << h;
}

}  // namespace
}  // namespace rt
