// The loading scene (scene 0): the game's name over the first theme's
// gradient and a bar that fills as the play scene loads behind it.
#pragma once

#include "runtime/scene/World.h"

namespace game {

// Builds the loading screen into the current scene: a canvas "loadingCanvas"
// with the logo and the bar, and "Loader" carrying SelectionScript, whose
// loadingImg is the bar's fill.
void buildLoadingScene(rt::World& world);

}  // namespace game
