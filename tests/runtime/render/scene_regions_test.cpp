// Where the scene is drawn around an opaque panel: the bands must cover the
// rest of the frame exactly once, and a mesh is sent only to bands it reaches.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/render/SceneRegions.h"

namespace rt {
namespace {

constexpr int kW = 40, kH = 30;

// How many of the regions, plus the covered rectangle, hold each pixel.
std::vector<int> coverCount(const SceneRegions& regions, const PixelRect& covered) {
  std::vector<int> count(size_t(kW * kH), 0);
  auto paint = [&](const PixelRect& r) {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) ++count[size_t(y * kW + x)];
  };
  for (const PixelRect& r : regions.rects()) paint(r);
  paint(covered.intersection({0, 0, kW, kH}));
  return count;
}

TEST(SceneRegions, TheBandsAndTheCoveredRectangleTileTheFrame) {
  struct Case {
    const char* name;
    PixelRect covered;
    size_t bands;
  };
  const Case cases[] = {
      {"in the middle", {10, 8, 20, 12}, 4},
      {"against the left edge", {0, 8, 20, 12}, 3},
      {"across the whole width", {0, 5, 40, 10}, 2},
      {"in a corner", {0, 0, 20, 15}, 2},
      {"reaching past the frame", {-10, 20, 35, 40}, 2},
      {"the whole frame", {0, 0, 40, 30}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SceneRegions regions = SceneRegions::around(c.covered, kW, kH);
    EXPECT_FALSE(regions.isWhole());
    EXPECT_EQ(regions.rects().size(), c.bands);
    for (int n : coverCount(regions, c.covered)) ASSERT_EQ(n, 1);
  }
}

TEST(SceneRegions, ASmallOrMissingRectangleLeavesTheWholeFrame) {
  for (PixelRect covered : {PixelRect{}, PixelRect{5, 5, 5, 5}, PixelRect{100, 100, 50, 50}}) {
    const SceneRegions regions = SceneRegions::around(covered, kW, kH);
    EXPECT_TRUE(regions.isWhole());
    ASSERT_EQ(regions.rects().size(), 1u);
    EXPECT_EQ(regions.rects()[0], (PixelRect{0, 0, kW, kH}));
  }
}

TEST(SceneRegions, AMeshGoesOnlyToTheBandsItsBoundsReach) {
  const SceneRegions regions = SceneRegions::around({10, 8, 20, 12}, kW, kH);
  auto touched = [&](PixelRect bounds) {
    int n = 0;
    regions.forEachTouching(bounds, [&](const PixelRect&) { ++n; });
    return n;
  };
  EXPECT_EQ(touched({2, 1, 30, 5}), 1);    // below the panel only
  EXPECT_EQ(touched({12, 10, 10, 5}), 0);  // hidden behind it
  EXPECT_EQ(touched({5, 5, 10, 10}), 2);   // below and to the left
  EXPECT_EQ(touched({0, 0, kW, kH}), 4);   // everywhere
}

TEST(ScreenBoundsOfBox, ProjectsTheCornersToWholePixelsWithAMargin) {
  // Clip space is the box's own space: -1..1 spans the frame.
  const PixelRect r = screenBoundsOfBox(Mat4::identity(), {-0.5f, 0, 0}, {0.5f, 0.5f, 0}, kW, kH);
  EXPECT_EQ(r, (PixelRect{9, 14, 22, 10}));
  // Past the frame's edges it is clipped to the frame.
  EXPECT_EQ(screenBoundsOfBox(Mat4::identity(), {-3, -3, 0}, {3, 0, 0}, kW, kH),
            (PixelRect{0, 0, kW, 16}));
}

TEST(ScreenBoundsOfBox, ABoxReachingBehindTheEyeMayTouchAnyPixel) {
  const Mat4 projection = Mat4::perspective(60, float(kW) / kH, 0.1f, 100);
  EXPECT_EQ(screenBoundsOfBox(projection, {-0.1f, -0.1f, -1}, {0.1f, 0.1f, 1}, kW, kH),
            (PixelRect{0, 0, kW, kH}));
  // Wholly in front, a small box far away is a few pixels.
  const PixelRect far =
      screenBoundsOfBox(projection, {-0.1f, -0.1f, 10}, {0.1f, 0.1f, 10.2f}, kW, kH);
  EXPECT_LT(far.area(), 40);
  EXPECT_TRUE(far.overlaps({kW / 2, kH / 2, 1, 1}));
}

}  // namespace
}  // namespace rt
