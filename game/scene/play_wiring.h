// Connects the play events that the lower subsystems raise (game/core/play_events.h)
// to the higher subsystems that answer them.
#pragma once

#include "runtime/scene/World.h"

namespace game {

// Fills in the World's play events. Both scene builders call it; so does
// anything that puts the game's behaviours together by hand (tests). Calling
// it again changes nothing.
void wirePlayEvents(rt::World& world);

}  // namespace game
