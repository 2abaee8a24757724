/*
 * Finds the pixels a 3D box may touch and splits a frame into the bands left around a covering
 * rectangle. Both clip their input or result to the frame with PixelRect::intersection. The bands
 * share no pixel, so nothing is drawn twice where they meet.
 */
#include "runtime/render/SceneRegions.h"

#include <algorithm>
#include <cmath>

namespace rt {

PixelRect PixelRect::intersection(const PixelRect& o) const {
  const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const int x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  // Rectangles that only touch count as disjoint, and a negative size never gets out.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect screenBoundsOfBox(const Mat4& clipFromLocal, Vec3 lo, Vec3 hi, int width, int height) {
  const PixelRect frame{0, 0, width, height};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    const float* m = clipFromLocal.m;
    const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Negated so that a NaN w also gives the whole frame.
    if (!(cw > 1e-6f)) return frame;
    x0 = std::min(x0, cx / cw);
    x1 = std::max(x1, cx / cw);
    y0 = std::min(y0, cy / cw);
    y1 = std::max(y1, cy / cw);
  }
  // Clip space to pixels, widened to whole pixels and one more for the
  // rasteriser's rounding.
  auto toPixels = [](float ndc, int size) { return (ndc + 1) * 0.5f * float(size); };
  const float px0 = std::floor(toPixels(x0, width)) - 1, px1 = std::ceil(toPixels(x1, width)) + 1;
  const float py0 = std::floor(toPixels(y0, height)) - 1, py1 = std::ceil(toPixels(y1, height)) + 1;
  // Clamps while still in float, as converting a value outside int's range is undefined.
  auto clampTo = [](float v, int size) { return int(std::clamp(v, 0.0f, float(size))); };
  const int ix0 = clampTo(px0, width), ix1 = clampTo(px1, width);
  const int iy0 = clampTo(py0, height), iy1 = clampTo(py1, height);
  return PixelRect{ix0, iy0, ix1 - ix0, iy1 - iy0}.intersection(frame);
}

SceneRegions SceneRegions::whole(int width, int height) {
  SceneRegions r;
  r.rects_.push_back({0, 0, width, height});
  return r;
}

SceneRegions SceneRegions::around(const PixelRect& covered, int width, int height) {
  const PixelRect frame{0, 0, width, height};
  const PixelRect c = covered.intersection(frame);
  // In a 100 x 100 frame, a 30 x 30 cover (900 pixels, under 1000) gives the whole frame.
  if (double(c.area()) < kMinCoveredShare * double(frame.area())) return whole(width, height);
  SceneRegions r;
  r.whole_ = false;
  auto add = [&](PixelRect p) {
    if (!p.empty()) r.rects_.push_back(p);
  };
  // With {20, 30, 50, 40} covered in a 100 x 100 frame, the bands are {0, 0, 100, 30}, {0, 70,
  // 100, 30}, {0, 30, 20, 40} and {70, 30, 30, 40}.
  add({0, 0, width, c.y});                                     // below
  add({0, c.y + c.height, width, height - c.y - c.height});    // above
  add({0, c.y, c.x, c.height});                                // left
  add({c.x + c.width, c.y, width - c.x - c.width, c.height});  // right
  return r;
}

}  // namespace rt
