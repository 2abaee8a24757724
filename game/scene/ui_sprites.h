// Procedural sprites of the play scene's interface: the coin, the tap-hint
// hand and the outline of an empty level badge.
#pragma once

#include "runtime/ui/Sprite.h"

namespace game {

// A gold coin with a rim, a star and a glint (square, 96 px).
rt::SpriteRef coinSprite();
// A white pointing hand with a dark outline, finger up (square, 160 px).
rt::SpriteRef handSprite();
// A white circle outline for a badge (square, 128 px).
rt::SpriteRef badgeRingSprite();

}  // namespace game
