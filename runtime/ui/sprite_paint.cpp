/*
 * Paints shapes on the CPU into a sprite's 8-bit RGBA pixels. Each anti-aliased shape comes down
 * to a bounding box and a signed distance function, which paintShape samples at pixel centres,
 * turns into coverage and hands to blendPixel. Triangles and sectors are built as point lists for
 * paintPolygon, the form that the star and regular polygon helpers return too. Fill and gradient
 * skip blending and overwrite. Nothing but the sprite carries over between calls, so call order is
 * stacking order.
 */
#include "runtime/ui/sprite_paint.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Clamping comes first so that a value outside 0..1 cannot wrap in the byte; rounding is to
// nearest, so 0.5 gives 127.5 and is stored as 128.
uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

void store(uint8_t* px, Color c) {
  px[0] = toByte(c.r);
  px[1] = toByte(c.g);
  px[2] = toByte(c.b);
  px[3] = toByte(c.a);
}

// Composites `color` with `coverage` (0..1) onto one pixel.
void blendPixel(uint8_t* px, Color color, float coverage, Blend blend) {
  float srcA = clamp01(color.a * coverage);
  // Leaving here also keeps outA above zero for the division in mix.
  if (srcA <= 0) return;
  float dstA = px[3] / 255.0f;
  // Erase lowers alpha only and leaves the colour bytes as they were; the brush's own alpha sets
  // how much is cut.
  if (blend == Blend::Erase) {
    px[3] = toByte(dstA * (1 - srcA));
    return;
  }
  // Half-covered opaque white over opaque black: srcA 0.5, outA 1, each channel 0.5. Over a fully
  // transparent pixel outA equals srcA, so the source colour comes through unmixed and edges get
  // no dark fringe.
  float outA = srcA + dstA * (1 - srcA);
  auto mix = [&](float src, uint8_t dst) {
    return (src * srcA + dst / 255.0f * dstA * (1 - srcA)) / outA;
  };
  store(px, {mix(color.r, px[0]), mix(color.g, px[1]), mix(color.b, px[2]), outA});
}

// Paints a shape given by its signed distance in pixels (negative inside)
// over the pixels whose centres lie within [lo, hi] (plus the AA margin).
template <class Distance>
void paintShape(Sprite& s, Vec2 lo, Vec2 hi, Distance&& distance, Color color, Blend blend) {
  // Clipping to the sprite keeps pixel() in range; a shape wholly outside leaves an empty range
  // and the loops do nothing.
  int x0 = std::max(0, int(std::floor(lo.x - 1)));
  int y0 = std::max(0, int(std::floor(lo.y - 1)));
  int x1 = std::min(s.width() - 1, int(std::ceil(hi.x + 1)));
  int y1 = std::min(s.height() - 1, int(std::ceil(hi.y + 1)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = distance(Vec2{float(x) + 0.5f, float(y) + 0.5f});
      // Full at d <= -0.5, half on the outline, none from d = 0.5 on. This holds only if distances
      // are in pixels, so a scaled distance would blur or harden the edge.
      float coverage = clamp01(0.5f - d);  // one pixel of smooth edge
      if (coverage > 0) blendPixel(s.pixel(x, y), color, coverage, blend);
    }
}

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  float len2 = dot(ab, ab);
  // A segment of zero length falls back to its first end, so paintLine with equal ends draws a
  // round dot.
  float t = len2 > 0 ? clamp01(dot(ap, ab) / len2) : 0;
  return (ap - ab * t).length();
}

// Signed distance to a simple polygon, inside by the even-odd rule.
float polygonDistance(Vec2 p, std::span<const Vec2> v) {
  // Needs at least one point, which paintPolygon guarantees. Squared distances are compared
  // throughout, leaving a single square root at the end.
  float best = dot(p - v[0], p - v[0]);
  bool inside = false;
  // j trails i and starts at the last vertex, so the closing edge is covered too.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    Vec2 e = v[j] - v[i];
    Vec2 w = p - v[i];
    float len2 = dot(e, e);
    float t = len2 > 0 ? clamp01(dot(w, e) / len2) : 0;
    Vec2 b = w - e * t;
    best = std::min(best, dot(b, b));
    // Tests whether a ray towards +x crosses this edge. The >= and < pair makes each edge
    // half-open in y, so a vertex level with p is not counted twice. For p (1, 2) and the edge (2,
    // 0) to (2, 4), all three are true and inside flips.
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  float d = std::sqrt(best);
  return inside ? -d : d;
}

void bounds(std::span<const Vec2> points, Vec2& lo, Vec2& hi) {
  lo = hi = points[0];
  for (Vec2 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
}

}  // namespace

void paintFill(Sprite& sprite, Color color) {
  for (int y = 0; y < sprite.height(); ++y)
    for (int x = 0; x < sprite.width(); ++x) store(sprite.pixel(x, y), color);
}

void paintVerticalGradient(Sprite& sprite, Color bottom, Color top) {
  for (int y = 0; y < sprite.height(); ++y) {
    // Sampled at row centres: four rows take t = 0.125, 0.375, 0.625 and 0.875.
    float t = (float(y) + 0.5f) / float(sprite.height());
    Color c = Color::lerp(bottom, top, t);
    for (int x = 0; x < sprite.width(); ++x) store(sprite.pixel(x, y), c);
  }
}

void paintCircle(Sprite& sprite, Vec2 center, float radius, Color color, Blend blend) {
  // Written as a negation so that NaN is turned away along with zero and negative radii.
  if (!(radius > 0)) return;
  Vec2 r{radius, radius};
  paintShape(
      sprite, center - r, center + r, [&](Vec2 p) { return (p - center).length() - radius; }, color,
      blend);
}

void paintRing(Sprite& sprite, Vec2 center, float outerRadius, float thickness, Color color,
               Blend blend) {
  if (!(outerRadius > 0) || !(thickness > 0)) return;
  // The band may reach the centre but not pass it. With outerRadius 10 and thickness 4, mid is 8
  // and the band runs from 6 to 10.
  thickness = std::min(thickness, outerRadius);
  float mid = outerRadius - thickness * 0.5f;
  Vec2 r{outerRadius, outerRadius};
  paintShape(
      sprite, center - r, center + r,
      [&](Vec2 p) { return std::fabs((p - center).length() - mid) - thickness * 0.5f; }, color,
      blend);
}

void paintRoundedRect(Sprite& sprite, Vec2 min, Vec2 max, float radius, Color color, Blend blend) {
  // The corners may come in any order. Sorting them also keeps half non-negative, which std::clamp
  // below needs for its upper bound.
  Vec2 lo{std::min(min.x, max.x), std::min(min.y, max.y)};
  Vec2 hi{std::max(min.x, max.x), std::max(min.y, max.y)};
  Vec2 half = (hi - lo) * 0.5f;
  Vec2 c = lo + half;
  float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  paintShape(
      sprite, lo, hi,
      [&](Vec2 p) {
        // Symmetry folds p into one quadrant, measured from the corner of a box shrunk by r. For a
        // 20 x 10 box with r = 2, the middle of the right side gives q = (2, -3) and distance 0;
        // the centre gives q = (-8, -3) and distance -5.
        Vec2 q{std::fabs(p.x - c.x) - (half.x - r), std::fabs(p.y - c.y) - (half.y - r)};
        Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return outside.length() + std::min(std::max(q.x, q.y), 0.0f) - r;
      },
      color, blend);
}

void paintTriangle(Sprite& sprite, Vec2 a, Vec2 b, Vec2 c, Color color, Blend blend) {
  const Vec2 points[3] = {a, b, c};
  paintPolygon(sprite, points, color, blend);
}

void paintPolygon(Sprite& sprite, std::span<const Vec2> points, Color color, Blend blend) {
  if (points.size() < 3) return;
  Vec2 lo, hi;
  bounds(points, lo, hi);
  paintShape(
      sprite, lo, hi, [&](Vec2 p) { return polygonDistance(p, points); }, color, blend);
}

void paintLine(Sprite& sprite, Vec2 a, Vec2 b, float width, Color color, Blend blend) {
  if (!(width > 0)) return;
  float h = width * 0.5f;
  // Widened by half the width so that the round caps fit in the box.
  Vec2 lo{std::min(a.x, b.x) - h, std::min(a.y, b.y) - h};
  Vec2 hi{std::max(a.x, b.x) + h, std::max(a.y, b.y) + h};
  paintShape(
      sprite, lo, hi, [&](Vec2 p) { return segmentDistance(p, a, b) - h; }, color, blend);
}

void paintSector(Sprite& sprite, Vec2 center, float radius, float fromDegrees, float toDegrees,
                 Color color, Blend blend) {
  float sweep = toDegrees - fromDegrees;
  if (!(radius > 0) || !(std::fabs(sweep) > 0)) return;
  // As a polygon, a full turn would have two radii on top of each other, and pixels along them
  // would be only half covered.
  if (std::fabs(sweep) >= 360) {
    paintCircle(sprite, center, radius, color, blend);
    return;
  }
  // Chords of at most 2 degrees stay within a few hundredths of a pixel of
  // the arc for any sprite size we draw.
  int segments = std::max(4, int(std::ceil(std::fabs(sweep) / 2.0f)));
  // The centre comes first, then both ends of the arc: 90 degrees gives 45 chords and 47 points. A
  // negative sweep walks the other way, which the polygon test accepts.
  std::vector<Vec2> points{center};
  for (int i = 0; i <= segments; ++i) {
    float a = (fromDegrees + sweep * float(i) / float(segments)) * kDegToRad;
    points.push_back(center + Vec2{std::cos(a), std::sin(a)} * radius);
  }
  paintPolygon(sprite, points, color, blend);
}

std::vector<Vec2> starPoints(Vec2 center, float outerRadius, float innerRadius, int points,
                             float rotationDegrees) {
  std::vector<Vec2> out;
  // An empty list is harmless to pass on, since paintPolygon ignores it.
  if (points < 2) return out;
  for (int i = 0; i < points * 2; ++i) {
    float r = i % 2 == 0 ? outerRadius : innerRadius;
    // Tips and notches alternate every 180 / points degrees: five tips from 90 give a tip at 90, a
    // notch at 126, a tip at 162.
    float a = (rotationDegrees + 180.0f * float(i) / float(points)) * kDegToRad;
    out.push_back(center + Vec2{std::cos(a), std::sin(a)} * r);
  }
  return out;
}

std::vector<Vec2> regularPolygonPoints(Vec2 center, float radius, int sides,
                                       float rotationDegrees) {
  std::vector<Vec2> out;
  if (sides < 3) return out;
  for (int i = 0; i < sides; ++i) {
    // Four sides from 90 degrees put corners at 90, 180, 270 and 360, a diamond; 45 would give an
    // upright square.
    float a = (rotationDegrees + 360.0f * float(i) / float(sides)) * kDegToRad;
    out.push_back(center + Vec2{std::cos(a), std::sin(a)} * radius);
  }
  return out;
}

}  // namespace rt
