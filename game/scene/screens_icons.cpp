/*
 * Paints the game's icons and pictures from simple shapes and per-pixel formulas, and hands them
 * out as shared sprites. The paint functions return deferred sprites whose lambdas capture by
 * value, since they can run after the function has returned. Icons go through Pen, which maps a
 * 128-unit space onto the target, so one drawIcon serves both the bare icon and the smaller one on
 * a switch disc. Keyed sprites sit in static maps behind one mutex, fixed pictures in function
 * statics. Coordinates have y pointing up, and angles run counter-clockwise from +x.
 */
#include "game/scene/screens_icons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/ui/sprite_paint.h"

namespace game {

namespace {

using rt::Blend;
using rt::Color;
using rt::Sprite;
using rt::Vec2;

constexpr int kIconSide = 128;
constexpr Color kWhite = Color::white();

// Draws in a 128-unit icon space placed anywhere on a sprite. "Holes" cut
// the sprite's alpha, or, on a solid disc, are painted in the disc colour so
// the disc stays whole.
struct Pen {
  Sprite& s;
  Vec2 origin{};
  float scale = 1;
  Color color = kWhite;
  bool holesInColour = false;
  Color holeColour{};

  // Only positions take the origin; radii and line widths are multiplied by scale alone. With the
  // switch's origin of 41.6 and scale 0.6, x = 64 lands on 41.6 + 38.4 = 80, the middle of its 160
  // px disc.
  Vec2 p(Vec2 v) const { return origin + v * scale; }
  // ink and mode must agree on how a hole is made: erased, or painted over in holeColour. Either
  // way a hole affects only what was drawn before it.
  Color ink(bool hole) const { return hole && holesInColour ? holeColour : color; }
  Blend mode(bool hole) const { return hole && !holesInColour ? Blend::Erase : Blend::Over; }

  void circle(Vec2 c, float r, bool hole = false) const {
    rt::paintCircle(s, p(c), r * scale, ink(hole), mode(hole));
  }
  void ring(Vec2 c, float outer, float thick, bool hole = false) const {
    rt::paintRing(s, p(c), outer * scale, thick * scale, ink(hole), mode(hole));
  }
  void rect(Vec2 lo, Vec2 hi, float r, bool hole = false) const {
    rt::paintRoundedRect(s, p(lo), p(hi), r * scale, ink(hole), mode(hole));
  }
  void tri(Vec2 a, Vec2 b, Vec2 c, bool hole = false) const {
    rt::paintTriangle(s, p(a), p(b), p(c), ink(hole), mode(hole));
  }
  void poly(std::vector<Vec2> pts, bool hole = false) const {
    for (Vec2& v : pts) v = p(v);
    rt::paintPolygon(s, pts, ink(hole), mode(hole));
  }
  void line(Vec2 a, Vec2 b, float w, bool hole = false) const {
    rt::paintLine(s, p(a), p(b), w * scale, ink(hole), mode(hole));
  }
  // Joins neighbouring points only, so a closed shape has to repeat its first point at the end.
  void path(std::initializer_list<Vec2> pts, float w) const {
    const Vec2* prev = nullptr;
    for (const Vec2& v : pts) {
      if (prev) line(*prev, v, w);
      prev = &v;
    }
  }
  void sector(Vec2 c, float r, float from, float to, bool hole = false) const {
    rt::paintSector(s, p(c), r * scale, from, to, ink(hole), mode(hole));
  }
};

Vec2 polar(Vec2 c, float r, float degrees) {
  float a = degrees * rt::kDegToRad;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// A ring with a gap and an arrow head at the end of the sweep.
void circularArrow(const Pen& pen, bool clockwise) {
  // The ring covers radii 36 to 50, and the sector reaches 66 to cut right through it. Clockwise
  // travel means falling angles, so that arc leaves 80 degrees and comes round to stop at 120,
  // where the head sits; the other way it stops at 60.
  const Vec2 c{64, 64};
  pen.ring(c, 50, 14);
  float gapFrom = clockwise ? 80 : 60, gapTo = clockwise ? 120 : 100;
  pen.sector(c, 66, gapFrom, gapTo, true);
  float end = clockwise ? gapTo : gapFrom;  // where the arc stops before the gap
  Vec2 mid = polar(c, 43, end);
  Vec2 normal{std::cos(end * rt::kDegToRad), std::sin(end * rt::kDegToRad)};
  // The normal turned a quarter towards the travel. The tip lies 24 units ahead at radius 43,
  // about 29 degrees on, so it stays within the 40-degree gap.
  Vec2 tangent = clockwise ? Vec2{normal.y, -normal.x} : Vec2{-normal.y, normal.x};
  pen.tri(mid + normal * 22, mid - normal * 22, mid + tangent * 24);
}

// Order within a case matters wherever a hole is cut, since later shapes can fill it again. There
// is no default: an Icon added without a case leaves its sprite blank, or its switch disc empty.
void drawIcon(const Pen& pen, Icon icon) {
  const Vec2 c{64, 64};
  switch (icon) {
    case Icon::Play:
      pen.tri({42, 24}, {42, 104}, {106, 64});
      pen.path({{42, 24}, {42, 104}, {106, 64}, {42, 24}}, 12);
      break;
    case Icon::Gear: {
      for (int i = 0; i < 8; ++i) {
        float a = float(i) * 45.0f;
        // dir points out along the tooth, side across it. A tooth runs from radius 30 to 58; the
        // disc of radius 44 covers its root and leaves 14 units showing. The hub hole must follow
        // the disc, which would fill it.
        Vec2 dir = polar({0, 0}, 1, a), side = polar({0, 0}, 1, a + 90);
        Vec2 in = c + dir * 30, out = c + dir * 58;
        pen.poly({in + side * 12, out + side * 10, out - side * 10, in - side * 12});
      }
      pen.circle(c, 44);
      pen.circle(c, 18, true);
      break;
    }
    case Icon::Cart:
      pen.line({10, 106}, {28, 106}, 10);
      pen.line({28, 106}, {40, 52}, 10);
      pen.poly({{26, 96}, {118, 96}, {104, 48}, {38, 48}});
      pen.line({40, 50}, {36, 40}, 9);
      pen.line({36, 40}, {104, 40}, 9);
      pen.circle({48, 22}, 11);
      pen.circle({96, 22}, 11);
      pen.line({58, 86}, {60, 58}, 7, true);
      pen.line({86, 86}, {84, 58}, 7, true);
      break;
    case Icon::Gift:
      pen.rect({22, 12}, {106, 70}, 6);
      pen.rect({14, 70}, {114, 94}, 6);
      pen.rect({14, 68}, {114, 74}, 0, true);
      pen.rect({53, 12}, {58, 94}, 0, true);
      pen.rect({70, 12}, {75, 94}, 0, true);
      pen.ring({46, 106}, 17, 8);
      pen.ring({82, 106}, 17, 8);
      pen.circle({64, 100}, 9);
      break;
    case Icon::Wheel:
      pen.ring(c, 58, 11);
      for (int i = 0; i < 4; ++i) {
        float a = float(i) * 45.0f;
        pen.line(polar(c, 48, a), polar(c, 48, a + 180), 7);
      }
      pen.circle(c, 14);
      break;
    case Icon::Trophy:
      pen.rect({32, 60}, {96, 114}, 30);
      pen.rect({32, 86}, {96, 114}, 4);
      pen.ring({30, 90}, 18, 8);
      pen.ring({98, 90}, 18, 8);
      pen.rect({57, 34}, {71, 64}, 2);
      pen.rect({36, 14}, {92, 34}, 6);
      break;
    case Icon::Star:
      pen.poly(rt::starPoints(c, 60, 26, 5));
      break;
    case Icon::Share:
      pen.path({{26, 66}, {26, 22}, {102, 22}, {102, 66}}, 13);
      pen.line({64, 36}, {64, 96}, 13);
      pen.tri({36, 82}, {92, 82}, {64, 118});
      break;
    case Icon::SoundOn:
    case Icon::SoundOff:
      if (icon == Icon::SoundOn) {
        pen.ring({62, 64}, 34, 9);
        pen.ring({62, 64}, 54, 9);
        // Wipes both rings left of x = 76 so that only arcs remain. It has to come before the
        // speaker, which reaches x = 70 and would be wiped with them.
        pen.rect({0, 0}, {76, 128}, 0, true);
      }
      pen.rect({14, 46}, {40, 82}, 4);
      pen.poly({{36, 82}, {70, 108}, {70, 20}, {36, 46}});
      if (icon == Icon::SoundOff) {
        pen.line({84, 46}, {114, 82}, 11);
        pen.line({84, 82}, {114, 46}, 11);
      }
      break;
    case Icon::VibrateOn:
    case Icon::VibrateOff:
      pen.rect({40, 14}, {88, 114}, 12);
      pen.rect({49, 30}, {79, 96}, 4, true);
      if (icon == Icon::VibrateOn) {
        pen.path({{28, 36}, {18, 50}, {28, 64}, {18, 78}, {28, 92}}, 7);
        pen.path({{100, 36}, {110, 50}, {100, 64}, {110, 78}, {100, 92}}, 7);
      } else {
        // A 24-unit cut under an 11-unit stroke leaves 6.5 clear units on each side of the slash.
        pen.line({16, 16}, {112, 112}, 24, true);
        pen.line({16, 16}, {112, 112}, 11);
      }
      break;
    case Icon::Lock:
      pen.ring({64, 80}, 32, 11);
      pen.rect({24, 12}, {104, 80}, 12);
      pen.circle({64, 54}, 10, true);
      pen.rect({59, 28}, {69, 52}, 3, true);
      break;
    case Icon::Check:
      pen.path({{22, 66}, {50, 36}, {106, 96}}, 18);
      break;
    case Icon::Video:
      pen.rect({10, 30}, {86, 98}, 16);
      pen.poly({{82, 64}, {120, 92}, {120, 36}});
      pen.circle({34, 76}, 8, true);
      break;
    case Icon::Restart:
      circularArrow(pen, false);
      break;
    case Icon::Restore:
      circularArrow(pen, true);
      pen.line({64, 48}, {64, 82}, 10);
      pen.tri({50, 56}, {78, 56}, {64, 38});
      break;
    case Icon::Close:
      pen.line({32, 32}, {96, 96}, 20);
      pen.line({32, 96}, {96, 32}, 20);
      break;
    case Icon::Back:
      pen.path({{70, 22}, {30, 64}, {70, 106}}, 18);
      pen.line({32, 64}, {106, 64}, 18);
      break;
    case Icon::Clock:
      pen.ring(c, 56, 11);
      pen.line(c, {64, 98}, 10);
      pen.line(c, {90, 64}, 10);
      break;
    case Icon::Shield:
      pen.poly(
          {{64, 120}, {108, 104}, {106, 60}, {92, 32}, {64, 8}, {36, 32}, {22, 60}, {20, 104}});
      pen.poly({{64, 106}, {94, 95}, {92, 62}, {82, 42}, {64, 24}, {64, 106}}, true);
      break;
    case Icon::Chest:
      pen.rect({14, 14}, {114, 68}, 8);
      pen.rect({14, 74}, {114, 108}, 18);
      pen.rect({14, 68}, {114, 74}, 0, true);
      pen.rect({54, 50}, {74, 86}, 4, true);
      pen.rect({59, 55}, {69, 81}, 2);
      break;
  }
}

rt::SpriteRef paintIcon(Icon icon) {
  return Sprite::deferred("icon", kIconSide, kIconSide, [=](Sprite& s) { drawIcon(Pen{s}, icon); });
}

// ---- colours of the pictures ----
constexpr Color kOutline = Color::rgb(0x4A2410);
constexpr Color kWood = Color::rgb(0xC46A2C);
constexpr Color kWoodLight = Color::rgb(0xDE8740);
constexpr Color kWoodDark = Color::rgb(0x8E4519);
constexpr Color kGold = Color::rgb(0xFFC83D);
constexpr Color kGoldLight = Color::rgb(0xFFE38A);

// The closed chest, with `grow` widening every shape (the outline pass).
void chestShapes(Sprite& s, float grow, bool outline) {
  // Callers run this twice: with grow 7 in the outline colour, then with grow 0 on top, which
  // leaves a 7 px rim. Corner radii grow by the same amount to keep the rim even. The outline pass
  // stops after body and lid because the trim lies inside them.
  auto col = [&](Color c) { return outline ? kOutline : c; };
  auto rr = [&](Vec2 lo, Vec2 hi, float r, Color c) {
    rt::paintRoundedRect(s, lo - Vec2{grow, grow}, hi + Vec2{grow, grow}, r + grow, col(c));
  };
  rr({28, 24}, {228, 140}, 16, kWood);
  rr({22, 126}, {234, 214}, 36, kWoodLight);
  if (outline) return;
  rr({28, 24}, {228, 46}, 12, kWoodDark);
  rr({52, 24}, {74, 214}, 4, kGold);
  rr({182, 24}, {204, 214}, 4, kGold);
  rr({22, 124}, {234, 144}, 4, kGold);
  rr({106, 92}, {150, 156}, 10, kGoldLight);
  rt::paintCircle(s, {128, 128}, 8, kOutline);
  rt::paintRoundedRect(s, {125, 106}, {131, 124}, 3, kOutline);
  rt::paintRoundedRect(s, {44, 190}, {212, 204}, 7, Color{1, 1, 1, 0.28f});
}

rt::SpriteRef paintChestClosed() {
  return Sprite::deferred("chest_closed", 256, 256, [=](Sprite& s) {
    chestShapes(s, 7, true);
    chestShapes(s, 0, false);
  });
}

rt::SpriteRef paintChestGrey() {
  return Sprite::deferred("chest_grey", 256, 256, [=](Sprite& s) {
    chestShapes(s, 7, true);
    chestShapes(s, 0, false);
    // Runs over the finished chest, outline included. Brightness, from Rec. 709 weights on the
    // stored bytes, is squeezed into 64 to 153, and blue gets 18 more. White becomes 153, 153,
    // 171, and full alpha drops to 191.
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        uint8_t* px = s.pixel(x, y);
        float l =
            (0.2126f * float(px[0]) + 0.7152f * float(px[1]) + 0.0722f * float(px[2])) / 255.0f;
        auto v = uint8_t(std::lround((0.25f + 0.35f * l) * 255.0f));
        px[0] = px[1] = v;
        px[2] = uint8_t(std::min(255, int(v) + 18));
        px[3] = uint8_t(float(px[3]) * 0.75f);
      }
  });
}

rt::SpriteRef paintChestOpen() {
  return Sprite::deferred("chest_open", 256, 256, [=](Sprite& s) {
    // Layers go from back to front: glow, lid, opening, coins, body. Painting the body before the
    // coins would put the lower edges of some of them in front of it.
    rt::paintCircle(s, {128, 150}, 104, Color::rgb(0xFFE66B, 0.35f));
    rt::paintCircle(s, {128, 150}, 70, Color::rgb(0xFFF3B0, 0.45f));
    // The lid, tipped back behind the body.
    std::vector<Vec2> lidOut{{22, 138}, {234, 138}, {210, 234}, {46, 234}};
    rt::paintPolygon(s, lidOut, kOutline);
    std::vector<Vec2> lid{{30, 144}, {226, 144}, {204, 226}, {52, 226}};
    rt::paintPolygon(s, lid, kWoodDark);
    rt::paintRoundedRect(s, {56, 144}, {74, 226}, 2, kGold);
    rt::paintRoundedRect(s, {182, 144}, {200, 226}, 2, kGold);
    // Coins heaped in the opening.
    rt::paintRoundedRect(s, {22, 112}, {234, 150}, 14, kOutline);
    for (Vec2 coin :
         {Vec2{82, 146}, Vec2{118, 154}, Vec2{156, 148}, Vec2{100, 162}, Vec2{140, 166}}) {
      rt::paintCircle(s, coin, 19, Color::rgb(0xC9791A));
      rt::paintCircle(s, coin + Vec2{0, 2}, 17, kGold);
      rt::paintCircle(s, coin + Vec2{-5, 7}, 4, Color{1, 1, 1, 0.8f});
    }
    // The body in front.
    rt::paintRoundedRect(s, Vec2{21, 17}, Vec2{235, 136}, 22, kOutline);
    rt::paintRoundedRect(s, {28, 24}, {228, 130}, 16, kWood);
    rt::paintRoundedRect(s, {28, 24}, {228, 46}, 12, kWoodDark);
    rt::paintRoundedRect(s, {52, 24}, {74, 130}, 4, kGold);
    rt::paintRoundedRect(s, {182, 24}, {204, 130}, 4, kGold);
    rt::paintRoundedRect(s, {28, 112}, {228, 130}, 4, kGold);
    rt::paintRoundedRect(s, {108, 70}, {148, 120}, 10, kGoldLight);
    rt::paintCircle(s, {128, 98}, 7, kOutline);
  });
}

rt::SpriteRef paintGiftBox() {
  return Sprite::deferred("gift_box", 256, 256, [=](Sprite& s) {
    const Color red = Color::rgb(0xFF4F6D), redLight = Color::rgb(0xFF7A92);
    const Color ribbon = Color::rgb(0xFFD23F), dark = Color::rgb(0x7A1F33);
    // The dark pass draws all four shapes before any coloured one, so no outline crosses a
    // neighbour. Growing the bow's radius by g and its thickness by 2g gives a rim on both sides:
    // the band 18..34 becomes 11..41.
    for (int pass = 0; pass < 2; ++pass) {
      float g = pass == 0 ? 7.0f : 0.0f;
      bool o = pass == 0;
      Vec2 d{g, g};
      rt::paintRing(s, Vec2{96, 204}, 34 + g, 16 + 2 * g, o ? dark : ribbon);
      rt::paintRing(s, Vec2{160, 204}, 34 + g, 16 + 2 * g, o ? dark : ribbon);
      rt::paintRoundedRect(s, Vec2{40, 20} - d, Vec2{216, 150} + d, 14 + g, o ? dark : red);
      rt::paintRoundedRect(s, Vec2{28, 138} - d, Vec2{228, 188} + d, 14 + g, o ? dark : redLight);
    }
    rt::paintRoundedRect(s, {40, 20}, {216, 40}, 10, Color::rgb(0xE23A58));
    rt::paintRoundedRect(s, {112, 20}, {144, 188}, 2, ribbon);
    rt::paintCircle(s, {128, 196}, 18, ribbon);
    rt::paintRoundedRect(s, {44, 168}, {212, 180}, 6, Color{1, 1, 1, 0.3f});
  });
}

// Scales each pixel's alpha by f(distance from the centre / radius).
template <class Falloff>
void shapeAlpha(Sprite& s, Falloff&& f) {
  // The width gives the centre for both axes, so the sprite must be square. Corners reach a
  // distance of about 1.41, which f has to handle. Its clamped result multiplies the alpha already
  // there, so transparent pixels stay transparent.
  const float c = float(s.width()) * 0.5f;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
      float d = std::sqrt(dx * dx + dy * dy) / c;
      uint8_t* px = s.pixel(x, y);
      px[3] = uint8_t(std::lround(float(px[3]) * rt::clamp01(f(d))));
    }
}

// Coverage of a soft edge: 1 well inside (d < -0.5), 0 well outside.
float coverage(float signedDistance) { return rt::clamp01(0.5f - signedDistance); }

rt::SpriteRef paintRays() {
  // One pass over the pixels: sixteen rays, each 11 degrees of a 22.5-degree
  // period, fading out toward the edge, over a soft bright middle.
  const int n = 512;
  const float c = float(n) * 0.5f;
  return Sprite::deferred("rays", n, n, [=](Sprite& s) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
        float r = std::sqrt(dx * dx + dy * dy);
        float d = r / c;
        if (d >= 1) continue;
        // atan2 gives -180 to 180; the added turn keeps fmod from returning a negative phase.
        // Sixteen periods make exactly 360 degrees, so no seam shows where the angle wraps.
        float degrees = std::atan2(dy, dx) * rt::kRadToDeg + 360.0f;
        float phase = std::fmod(degrees, 22.5f);
        // Distance to the ray's edges in pixels along the arc.
        float arc = std::min(phase, 11.0f - phase) * rt::kDegToRad * r;
        float ray = phase < 11.0f ? coverage(-arc) : 0.0f;
        // Close to the centre the sum can slightly exceed 1, hence the clamp. At r = 128 the
        // middle disc has ended, and a ray has 0.55 * 0.25 * 1.2 = 0.165, stored as 42.
        float alpha = (0.55f * ray + 0.35f * coverage(r - 120)) * (1 - d) * (1 - d) * 1.2f;
        uint8_t* px = s.pixel(x, y);
        px[0] = px[1] = px[2] = 255;
        px[3] = uint8_t(std::lround(rt::clamp01(alpha) * 255.0f));
      }
  });
}

rt::SpriteRef paintBubble() {
  return Sprite::deferred("bubble", 256, 256, [=](Sprite& s) {
    rt::paintCircle(s, {128, 128}, 126, Color::rgb(0xBFF4FF));
    // Applied before the rim and highlights, so only the disc thins out. The sixth power keeps the
    // middle clear: 0.16 at the centre, about 0.17 halfway, then a steep climb near the edge.
    shapeAlpha(s, [](float d) { return 0.16f + 0.7f * std::pow(rt::clamp01(d), 6.0f); });
    rt::paintRing(s, {128, 128}, 126, 5, Color::rgb(0xE8FCFF, 0.9f));
    rt::paintCircle(s, {86, 178}, 20, Color{1, 1, 1, 0.55f});
    rt::paintCircle(s, {64, 146}, 8, Color{1, 1, 1, 0.45f});
  });
}

rt::SpriteRef paintPointer() {
  return Sprite::deferred("pointer", 128, 128, [=](Sprite& s) {
    const Color red = Color::rgb(0xFF3D6B);
    rt::paintCircle(s, {64, 90}, 34, Color::rgb(0x3A1B5C, 0.35f));
    rt::paintTriangle(s, {64, 0}, {102, 84}, {26, 84}, kWhite);
    rt::paintCircle(s, {64, 88}, 32, kWhite);
    rt::paintTriangle(s, {64, 14}, {90, 80}, {38, 80}, red);
    rt::paintCircle(s, {64, 88}, 24, red);
    rt::paintCircle(s, {64, 88}, 8, kWhite);
  });
}

rt::SpriteRef paintGlow() {
  return Sprite::deferred("glow", 256, 256, [=](Sprite& s) {
    rt::paintFill(s, kWhite);
    // Without the cut at 1 the squared term would rise again in the corners, to about 0.17, and
    // the sprite's square shape would show.
    shapeAlpha(s, [](float d) { return d >= 1 ? 0.0f : (1 - d) * (1 - d); });
  });
}

rt::SpriteRef paintRing() {
  return Sprite::deferred("ring", 128, 128, [=](Sprite& s) {
    rt::paintRing(s, {64, 64}, 63, 15, kWhite);
  });
}

// Picked by sector number modulo 4. Twelve sectors make three full rounds, so sectors 11 and 0
// differ; a count with a remainder of 1 would put equal colours side by side.
constexpr uint32_t kWheelColours[] = {0xFF5C8A, 0xFFC83D, 0x3FB8FF, 0x6ED66A};

rt::SpriteRef paintWheel() {
  // Painted in one pass over the pixels, each layer over the last by its
  // soft coverage: the rim, the sectors (sector j spans 75 + 30 j to
  // 105 + 30 j degrees) with a lighter inner band, white spokes on the
  // seams, a white ring round the sectors and the hub; then the rim lights.
  const int size = 800;
  const float r = float(size) * 0.5f;
  const Vec2 c{r, r};
  const float inner = r - 48;
  const Color rimDark = Color::rgb(0x4A2AA8), rim = Color::rgb(0x6B45E0);
  return Sprite::deferred("wheel", size, size, [=](Sprite& s) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float dx = float(x) + 0.5f - c.x, dy = float(y) + 0.5f - c.y;
        float d = std::sqrt(dx * dx + dy * dy);
        float outer = coverage(d - (r - 2));
        if (outer <= 0) continue;
        Color col = rimDark;
        auto over = [&](Color top, float cover) { col = Color::lerp(col, top, cover); };
        over(rim, coverage(d - (r - 14)));
        // Turns the angle so that sector 0 starts at zero: straight up is 90 + 360 - 75 = 375,
        // which fmod makes 15, the middle of sector 0. The 75 and the 30s assume twelve sectors
        // and must change with kWheelSectors.
        float degrees = std::fmod(std::atan2(dy, dx) * rt::kRadToDeg + 360.0f - 75.0f, 360.0f);
        int j = std::min(kWheelSectors - 1, int(degrees / 30.0f));
        Color sector = Color::lerp(Color::rgb(kWheelColours[j % 4]), kWhite,
                                   0.16f * coverage(d - inner * 0.55f));
        float inside = coverage(d - inner);
        over(sector, inside);
        float phase = std::fmod(degrees, 30.0f);
        // The angle to the nearer seam becomes an arc length at this radius, so spokes stay about
        // 6 px wide instead of widening outwards.
        float seam = std::min(phase, 30.0f - phase) * rt::kDegToRad * d;
        over(kWhite, inside * coverage(seam - 3));
        // A band about 8 px wide centred on radius 351 covers the edge between sectors and rim at
        // 352.
        over(kWhite, coverage(std::abs(d - (inner - 1)) - 4));
        over(rimDark, coverage(d - 84));
        uint8_t* px = s.pixel(x, y);
        px[0] = uint8_t(std::lround(col.r * 255.0f));
        px[1] = uint8_t(std::lround(col.g * 255.0f));
        px[2] = uint8_t(std::lround(col.b * 255.0f));
        px[3] = uint8_t(std::lround(outer * 255.0f));
      }
    // The lights come after the loop because it overwrites pixels outright. Starting at 7.5
    // degrees in steps of 15, each sector gets two, 7.5 degrees in from its seams. The even count
    // keeps the two colours alternating where the circle closes.
    for (int i = 0; i < 24; ++i) {
      Vec2 at = polar(c, r - 26, float(i) * 15.0f + 7.5f);
      rt::paintCircle(s, at, 9, i % 2 ? Color::rgb(0xFFE66B) : kWhite);
    }
  });
}

rt::SpriteRef paintTileOutline(Color color, float share) {
  const float n = 256;
  return Sprite::deferred("tile_outline", int(n), int(n), [=](Sprite& s) {
    rt::paintRoundedRect(s, {0, 0}, {n, n}, 44, color);
    // The erased inner rectangle is inset by t on each side. A share of 0.05 gives t = 12.8 and an
    // inner radius of 31.2, keeping the band even round the corners. The share must stay below
    // 0.5, or the inner corners would cross.
    float t = n * share;
    rt::paintRoundedRect(s, {t, t}, {n - t, n - t}, std::max(4.0f, 44 - t), kWhite, Blend::Erase);
  });
}

rt::SpriteRef paintPageTab(bool selected) {
  const float w = selected ? 224 : 196, h = selected ? 96 : 84;
  return Sprite::deferred(selected ? "tab_on" : "tab_off", int(w), int(h), [=](Sprite& s) {
    rt::paintRoundedRect(s, {0, 0}, {w, h}, h * 0.5f,
                         selected ? kWhite : Color::rgb(0xFFFFFF, 0.45f));
  });
}

// Builds a 0xRRGGBBAA cache key. Clamping keeps an out-of-range channel from spilling into its
// neighbour. Rounding means that nearly equal colours, such as channels of 0.500 and 0.501, share
// a key and so a sprite.
uint32_t packColour(Color c) {
  auto b = [](float v) { return uint32_t(std::lround(rt::clamp01(v) * 255.0f)); };
  return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

// One lock serves all the keyed caches. std::mutex isn't recursive, so a function holding it must
// not call another that takes it.
std::mutex& cacheLock() {
  static std::mutex m;
  return m;
}

}  // namespace

rt::SpriteRef iconSprite(Icon icon) {
  static std::map<Icon, rt::SpriteRef> cache;
  std::lock_guard lock(cacheLock());
  rt::SpriteRef& slot = cache[icon];
  if (!slot) slot = paintIcon(icon);
  return slot;
}

rt::SpriteRef switchSprite(Icon icon, bool on) {
  static std::map<std::pair<Icon, bool>, rt::SpriteRef> cache;
  std::lock_guard lock(cacheLock());
  rt::SpriteRef& slot = cache[{icon, on}];
  if (slot) return slot;
  const float n = 160;
  slot = Sprite::deferred(on ? "switch_on" : "switch_off", int(n), int(n), [=](Sprite& s) {
    Color disc = on ? Color::rgb(0x3D8BFF) : Color::rgb(0xB3AFC6);
    rt::paintCircle(s, {n * 0.5f, n * 0.5f}, n * 0.5f, disc);
    const float scale = 0.6f;
    // Centres the icon at 60 percent. Its corners lie 54.3 px from the middle, inside the disc's
    // radius of 80, so holes painted in the disc colour don't show outside it. Erasing them would
    // punch through the disc.
    Pen pen{s, Vec2{n * 0.5f - 64 * scale, n * 0.5f - 64 * scale}, scale, kWhite, true, disc};
    drawIcon(pen, icon);
  });
  return slot;
}

rt::SpriteRef solidSprite(Color color) {
  static std::map<uint32_t, rt::SpriteRef> cache;
  std::lock_guard lock(cacheLock());
  rt::SpriteRef& slot = cache[packColour(color)];
  if (!slot) {
    Sprite s("solid", 4, 4);
    rt::paintFill(s, color);
    slot = Sprite::share(std::move(s));
  }
  return slot;
}

// Like the fixed pictures below, this relies on C++ initialising a function static exactly once
// even when threads race, so it takes no cacheLock.
rt::SpriteRef chestClosedSprite() {
  static const rt::SpriteRef s = paintChestClosed();
  return s;
}

rt::SpriteRef chestGreySprite() {
  static const rt::SpriteRef s = paintChestGrey();
  return s;
}

rt::SpriteRef chestOpenSprite() {
  static const rt::SpriteRef s = paintChestOpen();
  return s;
}

rt::SpriteRef giftBoxSprite() {
  static const rt::SpriteRef s = paintGiftBox();
  return s;
}

rt::SpriteRef raysSprite() {
  static const rt::SpriteRef s = paintRays();
  return s;
}

rt::SpriteRef bubbleSprite() {
  static const rt::SpriteRef s = paintBubble();
  return s;
}

rt::SpriteRef pointerSprite() {
  static const rt::SpriteRef s = paintPointer();
  return s;
}

rt::SpriteRef glowSprite() {
  static const rt::SpriteRef s = paintGlow();
  return s;
}

rt::SpriteRef ringSprite() {
  static const rt::SpriteRef s = paintRing();
  return s;
}

rt::SpriteRef wheelSprite() {
  static const rt::SpriteRef s = paintWheel();
  return s;
}

rt::SpriteRef tileOutlineSprite(Color color, float thicknessShare) {
  static std::map<std::pair<uint32_t, int>, rt::SpriteRef> cache;
  std::lock_guard lock(cacheLock());
  // The share is keyed in thousandths: 0.0501 and 0.0504 both become 50 and get the sprite of
  // whichever came first.
  rt::SpriteRef& slot = cache[{packColour(color), int(std::lround(thicknessShare * 1000))}];
  if (!slot) slot = paintTileOutline(color, thicknessShare);
  return slot;
}

rt::SpriteRef pageTabSprite(bool selected) {
  static const rt::SpriteRef on = paintPageTab(true), off = paintPageTab(false);
  return selected ? on : off;
}

// Nothing is cached here: each call makes a new sprite, so callers should keep the result.
rt::SpriteRef gradientSprite(const std::string& name, Color top, Color bottom) {
  return Sprite::deferred(name, 32, 256,
                          [=](Sprite& s) { rt::paintVerticalGradient(s, bottom, top); });
}

}  // namespace game
