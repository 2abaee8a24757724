// Colour measures the looks are chosen and checked by: CIE L*a*b* with its
// 1976 difference (how far apart two colours look) and the WCAG contrast
// ratio (how well a text reads on what is behind it). Colours are sRGB with
// components in 0..1.
#pragma once

#include <algorithm>
#include <cmath>

#include "runtime/math/math.h"

namespace game::colour_metrics {

inline float linear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct Lab {
  float l, a, b;
};

inline Lab toLab(rt::Color c) {
  float r = linear(c.r), g = linear(c.g), bl = linear(c.b);
  // D65 white.
  float x = (0.4124f * r + 0.3576f * g + 0.1805f * bl) / 0.95047f;
  float y = 0.2126f * r + 0.7152f * g + 0.0722f * bl;
  float z = (0.0193f * r + 0.1192f * g + 0.9505f * bl) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  float fx = f(x), fy = f(y), fz = f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIE76 Delta E.
inline float deltaE(rt::Color p, rt::Color q) {
  Lab a = toLab(p), b = toLab(q);
  return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

inline float luminance(rt::Color c) {
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// WCAG 2 contrast ratio, 1 to 21.
inline float contrast(rt::Color p, rt::Color q) {
  float a = luminance(p), b = luminance(q);
  if (a < b) std::swap(a, b);
  return (a + 0.05f) / (b + 0.05f);
}

}  // namespace game::colour_metrics
