// SceneRegions: the parts of a frame where the 3D scene can show. An opaque
// interface rectangle over the scene hides everything under it, so the scene
// is drawn, scissored, into the bands around it only: above, below, and to
// its left and right. A software rasteriser then never visits the hidden
// pixels. Marking them in the depth buffer would not do: a pixel that fails
// the depth test costs such a rasteriser nearly as much as one it shades.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/math/math.h"

namespace rt {

// A rectangle of whole pixels; x, y is its corner with the smallest values.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  int64_t area() const { return empty() ? 0 : int64_t(width) * height; }
  bool overlaps(const PixelRect& o) const {
    return !empty() && !o.empty() && x < o.x + o.width && o.x < x + width && y < o.y + o.height &&
           o.y < y + height;
  }
  PixelRect intersection(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};

// The pixels of a width x height frame that a box (`lo`, `hi` in the space
// that `clipFromLocal` takes to clip space) can touch; the whole frame when
// part of the box is behind the eye, where its projection is unbounded.
PixelRect screenBoundsOfBox(const Mat4& clipFromLocal, Vec3 lo, Vec3 hi, int width, int height);

class SceneRegions {
 public:
  // A covering rectangle smaller than this share of the frame is not worth
  // the extra draws: a mesh that spans two bands is sent once for each.
  static constexpr double kMinCoveredShare = 0.1;

  // The whole frame.
  static SceneRegions whole(int width, int height);
  // The frame less `covered` (clipped to the frame), in at most four bands.
  static SceneRegions around(const PixelRect& covered, int width, int height);

  // True when the frame is one region: draw without a scissor.
  bool isWhole() const { return whole_; }
  const std::vector<PixelRect>& rects() const { return rects_; }
  // Pixels the regions hold.
  int64_t area() const {
    int64_t sum = 0;
    for (const PixelRect& r : rects_) sum += r.area();
    return sum;
  }
  // Calls f(rect) for each region that something within `bounds` can touch.
  template <class F>
  void forEachTouching(const PixelRect& bounds, F&& f) const {
    for (const PixelRect& r : rects_)
      if (r.overlaps(bounds)) f(r);
  }

 private:
  std::vector<PixelRect> rects_;
  bool whole_ = true;
};

}  // namespace rt
