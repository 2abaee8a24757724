// A small anti-aliased painter for procedural interface art: icons, coins,
// backgrounds. Every shape is drawn from its signed distance, so edges get one
// pixel of smooth coverage at any size.
//
// Coordinates are pixels with the origin at the sprite's bottom-left corner
// and y up; pixel (i, j) covers [i, i+1] x [j, j+1], its centre is at
// (i + 0.5, j + 0.5). Shapes may lie partly or fully outside the sprite.
// Colours are composited "over" what is there (straight alpha), or with
// Blend::Erase they cut their coverage out of the alpha (holes in a gear).
#pragma once

#include <span>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/ui/Sprite.h"

namespace rt {

enum class Blend { Over, Erase };

// Every pixel set to `color` (no blending).
void paintFill(Sprite& sprite, Color color);
// Replaces every pixel with a vertical gradient, `bottom` at the lowest row
// and `top` at the highest.
void paintVerticalGradient(Sprite& sprite, Color bottom, Color top);

void paintCircle(Sprite& sprite, Vec2 center, float radius, Color color, Blend blend = Blend::Over);
// A ring between outerRadius - thickness and outerRadius.
void paintRing(Sprite& sprite, Vec2 center, float outerRadius, float thickness, Color color,
               Blend blend = Blend::Over);
// A rectangle from `min` to `max` with corners rounded by `radius` (clamped
// to half the shorter side, so a large radius gives a pill).
void paintRoundedRect(Sprite& sprite, Vec2 min, Vec2 max, float radius, Color color,
                      Blend blend = Blend::Over);
void paintTriangle(Sprite& sprite, Vec2 a, Vec2 b, Vec2 c, Color color, Blend blend = Blend::Over);
// Any simple polygon (convex or not, either winding); fewer than three
// points draw nothing.
void paintPolygon(Sprite& sprite, std::span<const Vec2> points, Color color,
                  Blend blend = Blend::Over);
// A segment of the given width with round caps.
void paintLine(Sprite& sprite, Vec2 a, Vec2 b, float width, Color color, Blend blend = Blend::Over);
// A pie slice from fromDegrees to toDegrees, counter-clockwise, 0 = +x.
void paintSector(Sprite& sprite, Vec2 center, float radius, float fromDegrees, float toDegrees,
                 Color color, Blend blend = Blend::Over);

// The outline of a star with `points` tips, the first pointing at
// `rotationDegrees` (90 = up), for paintPolygon.
std::vector<Vec2> starPoints(Vec2 center, float outerRadius, float innerRadius, int points,
                             float rotationDegrees = 90.0f);
// A regular polygon with `sides` corners, the first at `rotationDegrees`.
std::vector<Vec2> regularPolygonPoints(Vec2 center, float radius, int sides,
                                       float rotationDegrees = 90.0f);

}  // namespace rt
