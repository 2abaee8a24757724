// The demo scene: everything the runtime can show in one place, until the
// game's own scenes take over. A lit tower of turning rings with a bouncing
// glossy ball (trail, aura, particle bursts, a synthesised blip when audio is
// built), and an interface with every widget: a level bar with fills, text
// with shadows, a coin counter, a card with dark text, a radial and a
// vertical fill, a button with a bottom edge, a scroll view and a 3D model
// on the card.
#pragma once

#include "runtime/ui/Rect.h"

namespace rt {
class World;
}

namespace app {

// Registers the demo as scene `buildIndex` of the World, with a tower of
// `ringCount` rings (at least 3; the ball bounces on the third).
void registerDemoScene(rt::World& world, int buildIndex, int ringCount = 4);

// Where the card's dark title stands, in canvas units of the 1080 x 1920
// reference layout (equal to pixels in a 1080 x 1920 screenshot, y up).
rt::Rect demoTitleRect();

}  // namespace app
