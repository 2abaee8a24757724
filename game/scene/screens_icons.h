// The pictures of the game's screens, painted from simple shapes on first use
// and shared afterwards.
//
// Icons are white on transparent, square, 128 px, so an Image colour tints
// them (white on a coloured button, ink on a light panel). The larger
// pictures (chest, gift, wheel, rays, bubble) carry their own colours.
#pragma once

#include <array>
#include <span>
#include <string>

#include "runtime/math/math.h"
#include "runtime/ui/Sprite.h"

namespace game {

enum class Icon {
  Play,
  Gear,
  Cart,
  Gift,
  Wheel,
  Trophy,
  Star,
  Share,
  SoundOn,
  SoundOff,
  VibrateOn,
  VibrateOff,
  Lock,
  Check,
  Video,
  Restart,
  Restore,
  Close,
  Back,
  Clock,
  Shield,
  Chest,
};

rt::SpriteRef iconSprite(Icon icon);

// A whole round settings switch: a coloured disc (grey when off) with the
// white icon on it, for Images whose sprite the game swaps.
rt::SpriteRef switchSprite(Icon icon, bool on);

// A tiny sprite of one flat colour: the face of a button whose Image colour
// the game sets to white with an alpha (the colour then stays in the sprite).
rt::SpriteRef solidSprite(rt::Color color);

// ---- pictures ----
rt::SpriteRef chestClosedSprite();  // 256 px, gold-trimmed wooden chest
rt::SpriteRef chestGreySprite();    // the same shape in flat grey (an empty chest meter)
rt::SpriteRef chestOpenSprite();    // 256 px, lid up, light spilling out
rt::SpriteRef giftBoxSprite();      // 256 px, red box with a yellow ribbon
rt::SpriteRef raysSprite();         // 512 px, soft white light rays for behind prizes
rt::SpriteRef bubbleSprite();       // 256 px, a translucent shield bubble
rt::SpriteRef pointerSprite();      // 128 px, the wheel's pointer, tip down
rt::SpriteRef glowSprite();         // 256 px, a soft round white glow
rt::SpriteRef ringSprite();         // 128 px, a white ring (countdown rings and their tracks)

// The wheel: twelve 30-degree sectors in alternating colours, sector j
// centred at 90 + 30 j degrees (counter-clockwise from +x), with a rim of
// lights; the amounts are separate labels so they stay sharp.
inline constexpr int kWheelSectors = 12;
rt::SpriteRef wheelSprite();

// Rounded-rectangle outlines, stretched over a store tile (square sprites).
rt::SpriteRef tileOutlineSprite(rt::Color color, float thicknessShare);

// Page tabs of the store (the pager gives the icon its native size).
rt::SpriteRef pageTabSprite(bool selected);

// A vertical gradient, `top` at the top (store and loading backdrops).
rt::SpriteRef gradientSprite(const std::string& name, rt::Color top, rt::Color bottom);

}  // namespace game
