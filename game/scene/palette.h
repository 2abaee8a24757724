// The tower's colours, chosen once: the colour themes (a background gradient
// and one saturated material for the ring bodies and the trail), the deadly
// wall colour that no theme uses, the "black" of a passed platform, the two
// spike colours and the neutral pieces (pole, base platform).
//
// The palette is built on first use and then never changes: every template
// and scene shares its materials by pointer, so the game swapping one
// renderer's material (a passed platform turning dark) touches no other.
#pragma once

#include <string>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/render/Material.h"
#include "runtime/ui/Sprite.h"

namespace game {

struct Theme {
  std::string name;
  rt::Color top;     // background at the top of the screen (the light end)
  rt::Color bottom;  // background at the bottom
  rt::Color ring;    // the saturated colour of the ring bodies and the trail
  rt::SpriteRef background;
  rt::MaterialPtr material;  // ring bodies; the game also hands it to the trail
};

struct Palette {
  std::vector<Theme> themes;
  rt::MaterialPtr deadly;      // the wall pieces: one hot colour no theme uses
  rt::MaterialPtr deadlyGlow;  // the glowing rims along the walls' top edges
  rt::MaterialPtr passed;      // a passed platform ("black")
  rt::MaterialPtr pinkSpike;
  rt::MaterialPtr yellowSpike;
  rt::MaterialPtr pole;      // the thin central pole
  rt::MaterialPtr base;      // the base platform "default"
  rt::MaterialPtr baseRim;   // the base platform's coloured edge band
};

// The one palette of the game (built on first use).
const Palette& palette();

// Pixels of a theme's background sprite: portrait, in the 9:16 shape of the
// reference screen, so the soft highlights painted on it stay round.
inline constexpr int kBackgroundWidth = 270;
inline constexpr int kBackgroundHeight = 480;

// A vertical gradient, `top` at the highest row, with a few faint light discs.
rt::SpriteRef makeBackgroundSprite(const std::string& name, rt::Color top, rt::Color bottom);

// Perceived brightness 0..1 (Rec. 709 weights), for contrast checks.
float luminance(rt::Color c);

}  // namespace game
