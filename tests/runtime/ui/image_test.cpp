/*
 * Checks the triangles an Image produces for partial fills, along with clamping of the fill amount
 * and sizing to the sprite. The parameterised test compares two independent answers: the area and
 * centroid of the triangles, and the same figures gathered from a grid of points that
 * referenceFilled() judges one by one. Two further tests pin down exact cases, a quarter fill and
 * an empty one. Agreement in both area and centroid means that the right amount is filled and in
 * the right place.
 */
#include <cmath>
#include <limits>

#include "tests/support/case_names.h"
#include "ui_fixture.h"

namespace rt::test {
namespace {

// Half the cross product of two edges is a triangle's area. The absolute value makes winding
// irrelevant, but overlapping triangles count twice, so an overlap shows up as too much area.
float area(const std::vector<Vec2>& tris) {
  float a = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
    a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return a;
}

Vec2 centroid(const std::vector<Vec2>& tris) {
  Vec2 sum{};
  float total = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
    float a = std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    // Each triangle's own centroid, the mean of its corners, is weighted by its area; a plain mean
    // of all the points would lean towards places with many small triangles.
    sum += (tris[i] + tris[i + 1] + tris[i + 2]) * (a / 3);
    total += a;
  }
  // No area at all gives the zero vector instead of a division by zero.
  return total > 0 ? sum * (1 / total) : Vec2{};
}

TEST(ImageFill, AmountIsClampedToZeroOne) {
  Image img;
  struct Case {
    float in, out;
  };
  // NaN is the case a plain clamp misses: it compares false with both limits and would pass
  // through unchanged.
  for (Case c : {Case{-0.5f, 0}, Case{1.5f, 1}, Case{0.25f, 0.25f}, Case{0, 0}, Case{1, 1},
                 Case{std::numeric_limits<float>::quiet_NaN(), 0},
                 Case{std::numeric_limits<float>::infinity(), 1}}) {
    img.setFillAmount(c.in);
    EXPECT_EQ(img.fillAmount(), c.out) << "input " << c.in;
  }
}

struct FillCase {
  Image::FillMethod method;
  Image::FillOrigin origin;
  bool clockwise;
  float amount;
};

void PrintTo(const FillCase& c, std::ostream* os) {
  // Both tables are indexed by the enum values, so their order has to follow the declarations of
  // FillMethod and FillOrigin.
  constexpr const char* kMethods[] = {"horizontal", "vertical", "radial"};
  constexpr const char* kOrigins[] = {"left", "right", "bottom", "top"};
  *os << kMethods[int(c.method)] << " from " << kOrigins[int(c.origin)]
      << (c.clockwise ? " clockwise " : " anticlockwise ") << c.amount;
}

// The reference: whether a point of the rectangle is filled, decided point by
// point (by its angle around the centre for radial fills).
bool referenceFilled(const FillCase& c, const Rect& r, Vec2 p) {
  Vec2 rel = p - r.min();
  switch (c.method) {
    case Image::FillMethod::Horizontal:
      return c.origin == Image::FillOrigin::Right ? rel.x >= r.width * (1 - c.amount)
                                                  : rel.x <= r.width * c.amount;
    case Image::FillMethod::Vertical:
      return c.origin == Image::FillOrigin::Top ? rel.y >= r.height * (1 - c.amount)
                                                : rel.y <= r.height * c.amount;
    case Image::FillMethod::Radial360: {
      // Start angles are in degrees, anticlockwise from +x, which is why the top is 90 and the
      // bottom 270.
      float start = c.origin == Image::FillOrigin::Right  ? 0
                    : c.origin == Image::FillOrigin::Top  ? 90
                    : c.origin == Image::FillOrigin::Left ? 180
                                                          : 270;
      // Angles in the rectangle squashed to a unit square.
      Vec2 d = p - r.center();
      // Dividing by the sides makes the diagonals fall at 45 degrees whatever the aspect, the same
      // measure of angle the fill uses.
      d = {d.x / r.width, d.y / r.height};
      float a = std::atan2(d.y, d.x) * kRadToDeg;
      // start - a can be as low as -180 and a - start as low as -450, so adding 720 keeps fmod's
      // argument positive. Clockwise from the top, a point straight to the right has a = 0 and is
      // reached after 90 degrees, the limit of a 0.25 fill.
      float swept = std::fmod((c.clockwise ? start - a : a - start) + 720.0f, 360.0f);
      return swept <= 360 * c.amount;
    }
  }
  return false;
}

class FillGeometry : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillGeometry, MatchesThePointByPointReference) {
  const FillCase& c = GetParam();
  Image img;
  img.setType(Image::Type::Filled);
  img.setFillMethod(c.method);
  img.setFillOrigin(c.origin);
  img.setFillClockwise(c.clockwise);
  img.setFillAmount(c.amount);
  std::vector<Vec2> tris;
  Rect r{0, 0, 200, 100};
  img.fillTriangles(r, tris);
  if (c.method != Image::FillMethod::Radial360) {
    // Straight fills have an exact area, so they get a much tighter check than the grid allows.
    EXPECT_NEAR(area(tris), c.amount * 200 * 100, 0.5f);
  }
  // Corners on the far edges are valid output, so contains() has to count the border as inside.
  for (Vec2 p : tris) EXPECT_TRUE(r.contains(p));
  // Area and centroid of the reference region from a fine grid.
  Vec2 sum{};
  int n = 0;
  // Samples sit at the centres of half-unit cells, 400 x 200 of them, and each stands for 0.25
  // square units.
  for (float y = 0.25f; y < 100; y += 0.5f)
    for (float x = 0.25f; x < 200; x += 0.5f)
      if (referenceFilled(c, r, {x, y})) {
        sum += Vec2{x, y};
        ++n;
      }
  // The centroid below divides by n, so an empty reference has to stop the test here.
  ASSERT_GT(n, 0);
  // The allowance is 0.4 percent of the rectangle, 80 square units, for cells cut by a slanted
  // edge.
  EXPECT_NEAR(area(tris), float(n) * 0.25f, 200 * 100 * 0.004f);
  expectNear(centroid(tris), sum * (1.0f / float(n)), 0.5f);
}

using M = Image::FillMethod;
using O = Image::FillOrigin;
INSTANTIATE_TEST_SUITE_P(Cases, FillGeometry,
                         ::testing::Values(FillCase{M::Horizontal, O::Left, true, 0.25f},
                                           FillCase{M::Horizontal, O::Right, true, 0.25f},
                                           FillCase{M::Vertical, O::Bottom, true, 0.5f},
                                           FillCase{M::Vertical, O::Top, true, 0.7f},
                                           FillCase{M::Radial360, O::Top, true, 0.25f},
                                           FillCase{M::Radial360, O::Top, false, 0.25f},
                                           FillCase{M::Radial360, O::Bottom, true, 0.5f},
                                           FillCase{M::Radial360, O::Right, false, 0.9f},
                                           FillCase{M::Radial360, O::Left, true, 0.6f},
                                           FillCase{M::Radial360, O::Bottom, false, 0.1f}),
                         ::test::PrintedName());

TEST(ImageFill, RadialQuartersAreQuadrantsWhateverTheAspect) {
  Image img;
  img.setType(Image::Type::Filled);
  img.setFillMethod(M::Radial360);
  img.setFillOrigin(O::Top);
  img.setFillAmount(0.25f);
  std::vector<Vec2> tris;
  img.fillTriangles({0, 0, 200, 100}, tris);
  EXPECT_NEAR(area(tris), 200 * 100 / 4.0f, 1e-2f);
  // The quarter after the top is x 100..200, y 50..100, with its centre at (150, 75). Direction is
  // not set here, so this also fixes clockwise as the default.
  expectNear(centroid(tris), {150, 75}, 1e-2f);
}

TEST(ImageFill, EmptyFillDrawsNothingAndSimpleIgnoresTheAmount) {
  Image img;
  img.setType(Image::Type::Filled);
  img.setFillAmount(0);
  // The leftover point shows that fillTriangles replaces the contents of the vector and does not
  // append to them.
  std::vector<Vec2> tris{{1, 1}};
  img.fillTriangles({0, 0, 10, 10}, tris);
  EXPECT_TRUE(tris.empty());
  img.setType(Image::Type::Simple);
  img.fillTriangles({0, 0, 10, 10}, tris);
  EXPECT_NEAR(area(tris), 100, 1e-3f);
}

TEST_F(UiFixture, NativeSizeIsTheSpritesPixelSize) {
  Image& img = image("coin", {540, 960}, {10, 10});
  img.setSprite(Sprite::share(Sprite("coin", 96, 64)));
  img.setNativeSize();
  expectNear(img.rectTransform().size(), {96, 64});
  // Also under stretching anchors.
  RectTransform& r = img.rectTransform();
  // With these anchors the width is the parent's width plus sizeDelta.x, so a width of 96 needs a
  // negative delta; on a 1080 wide parent it is -984.
  r.setAnchors({0, 0}, {1, 0});
  img.setNativeSize();
  expectNear(r.size(), {96, 64});
}

}  // namespace
}  // namespace rt::test
