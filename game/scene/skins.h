// The 36 ball skins: a base colour, a second colour laid over it by one of the
// Material patterns, a finish, a trail colour and the look of the pieces the
// ball shatters into. Skin n belongs to the ball key "ball" + n.
//
// Skins are told apart at store-tile size (120 px) by their base colour first,
// then their pattern and finish; no two skins share all three.
#pragma once

#include <span>
#include <string>

#include "runtime/math/math.h"
#include "runtime/render/Material.h"

namespace game {

enum class Finish { Matte, Glossy, Metallic, Glowing };

// What the shattered ball ("break/ballNbreak") is made of.
enum class BreakStyle {
  Shards,  // thin triangular splinters
  Chunks,  // small rough cubes
  Gems,    // octahedra, like cut stones
  Slices,  // wedges cut from the sphere, like orange segments
};

struct Skin {
  int number;  // 1..36
  const char* name;
  rt::Color base;
  rt::Color second;
  rt::SurfacePattern pattern;
  float patternScale;
  Finish finish;
  rt::Color trail;
  BreakStyle breakStyle;
  int breakPieces;  // 6..10
};

inline constexpr int kSkinCount = 36;

// Every skin in number order (skins()[i].number == i + 1).
std::span<const Skin> skins();
// Skin 1..36; a number outside the range gets skin 1.
const Skin& skin(int number);

// The ball body's material (shared; built once per skin).
rt::MaterialPtr skinMaterial(int number);
// The second colour as a material of the same finish, for break pieces.
rt::MaterialPtr skinSecondMaterial(int number);
// The ribbon behind the ball.
rt::MaterialPtr skinTrailMaterial(int number);

// The skin's colour as it reads from a distance: the base and the second
// colour by the share of the surface each covers.
rt::Color skinMeanColour(const Skin& s);
// The aura's glow: the saturated colour of a small set that stands farthest
// from the skin's own colours, so the shell reads on every skin.
rt::Color skinAuraColour(const Skin& s);

}  // namespace game
