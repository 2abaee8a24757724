// Rect: an axis-aligned rectangle (x, y is the lower-left corner; y is up).
#pragma once

#include <algorithm>

#include "runtime/math/math.h"

namespace rt {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect fromMinMax(Vec2 min, Vec2 max) {
    return {min.x, min.y, max.x - min.x, max.y - min.y};
  }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside, so a tap on a shared border hits the topmost widget.
  bool contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  // The overlap of two rectangles; empty (zero size) when they do not overlap.
  Rect intersect(const Rect& o) const {
    Vec2 lo{std::max(x, o.x), std::max(y, o.y)};
    Vec2 hi{std::min(x + width, o.x + o.width), std::min(y + height, o.y + o.height)};
    if (hi.x < lo.x) hi.x = lo.x;
    if (hi.y < lo.y) hi.y = lo.y;
    return fromMinMax(lo, hi);
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace rt
