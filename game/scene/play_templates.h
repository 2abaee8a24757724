// The templates the play scene instantiates by resource path, and the ball
// objects the scene holds.
//
//   "Circles/obj1".."Circles/obj24"  the rings (ring_templates.cpp)
//   "spikeParent"                   the spinning spike hazard
//   "broken"                        a shattered ring's four quarters
//   "break/ballNbreak"              the pieces of a shattered ball, per skin
//   "FinalEffect"                   the sparkles of the last plunge
//   "scoreText", "GreetTxt", "GreetTxts", "textParent", "coin"   interface popups
//
// Child indices are part of the game's contract with its content; the header
// of each builder file lists them.
#pragma once

#include "runtime/scene/World.h"

namespace game {

// Registers every template above on `world` (again: replaces them).
void registerPlayTemplates(rt::World& world);

// The 36 balls, one per skin, as inactive children of `ballsParent`, named by
// their ball keys, standing on the ball's line at height `startY`.
void buildBalls(rt::World& world, rt::SceneObject& ballsParent, float startY);

// The parts of registerPlayTemplates, one per builder file.
void registerRingTemplates(rt::World& world);
void registerBallTemplates(rt::World& world);
void registerUiTemplates(rt::World& world);

}  // namespace game
