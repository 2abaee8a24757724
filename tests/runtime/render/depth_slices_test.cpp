// The depth buffer is cleared only once every few frames: each frame in
// between must draw wholly nearer than everything left since the clear.
#include <gtest/gtest.h>

#include "runtime/render/DepthSlices.h"

namespace rt {
namespace {

TEST(DepthSlices, EachFrameSinceTheClearIsNearerThanAllBefore) {
  DepthSlices slices;
  for (int cycle = 0; cycle < 2; ++cycle) {
    float nearestSoFar = 2;
    for (int k = 0; k < DepthSlices::kCount; ++k) {
      SCOPED_TRACE(k);
      const DepthSlices::Slice s = slices.next();
      EXPECT_EQ(s.clear, k == 0);
      if (k == 0) {
        EXPECT_EQ(s.farthest, 1.0f);
      }
      EXPECT_GE(s.nearest, 0.0f);
      EXPECT_LT(s.nearest, s.farthest);
      EXPECT_LT(s.farthest, nearestSoFar);  // strictly: a stale value never ties
      nearestSoFar = s.nearest;
    }
  }
}

TEST(DepthSlices, AResetMakesTheNextFrameClear) {
  DepthSlices slices;
  slices.next();
  slices.next();
  slices.reset();
  EXPECT_TRUE(slices.next().clear);
  EXPECT_FALSE(slices.next().clear);
}

}  // namespace
}  // namespace rt
