// Material: how a mesh, a trail or particles look. Shared by pointer between
// every renderer that uses it, so changing one material (a passed platform
// turning dark) changes every object that shows it.
//
// Lighting is the same everywhere: one directional light from above and in
// front of the tower, a soft sky/ground ambient, a Blinn-Phong highlight for
// glossy finishes and an optional rim. Emission adds light of its own.
#pragma once

#include <memory>
#include <string>

#include "runtime/math/math.h"

namespace rt {

// A second colour laid over the base colour, computed from the object-space
// direction of each point (so it follows the mesh as it turns): the look of
// ball skins without textures.
enum class SurfacePattern {
  None,
  Stripes,  // bands across the local y axis
  Halves,   // local x < 0 takes the second colour
  Dots,     // spots spread over the sphere of directions
  Rings,    // two bands around the local equator
};

enum class BlendMode {
  Opaque,       // depth-written, drawn first
  Transparent,  // alpha-blended after the opaque scene, back to front, no depth write
  Additive,     // adds light (glows, sparkles), after the opaque scene
};

struct Material {
  std::string name;
  Color color = Color::white();  // base colour; alpha matters when not Opaque
  BlendMode blend = BlendMode::Opaque;

  // 0 is matte; 1 is a tight, bright highlight.
  float glossiness = 0;
  // 0 is plastic (white highlight); 1 tints the highlight with the base colour
  // and darkens the diffuse part, as polished metal does.
  float metallic = 0;
  // Light of its own, added after lighting (rgb * a as intensity).
  Color emission{0, 0, 0, 0};
  // No lighting at all: the colour as it is (flat interface models, glows).
  bool unlit = false;
  // A bright edge where the surface turns away from the viewer (rgb, a = strength).
  Color rim{1, 1, 1, 0};

  SurfacePattern pattern = SurfacePattern::None;
  Color secondColor = Color::white();
  float patternScale = 1.0f;  // more stripes, dots or rings as it grows

  // Draws both sides (thin shells seen from inside, flat cards).
  bool doubleSided = false;

  bool isTransparent() const { return blend != BlendMode::Opaque; }

  static std::shared_ptr<Material> create(std::string name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    return m;
  }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace rt
