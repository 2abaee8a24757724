// The screens of the play scene: home, game over, level clear, the chest and
// its prizes, the shield offer, the store, the fortune wheel, the daily
// gift, the fade to the next level, and the objects of the platform
// services. Each is a real interface in a canvas of its own, with the fields
// of the scene's UIManager, cameraFollow and reward behaviours pointed at it
// and every button bound to its operation.
#pragma once

#include "runtime/scene/World.h"

namespace game {

// Builds the screens into the current scene. Call it after the play scene's
// layout (buildPlayScene), which it finds through the scene's UIManager and
// cameraFollow; it logs an error and builds nothing without them, and builds
// nothing a second time (a warning) once the UIManager has its home screen.
void buildScreens(rt::World& world);

}  // namespace game
