// The play scene's fixed layout (scene 1): the pole, the base platform, the
// containers the game fills, the 36 balls, the camera, the interface layer
// of the heads-up display, and the level and sound controllers.
//
// Named objects the game finds (every one a root unless said otherwise):
//   "Main Camera"  tag "MainCamera": Camera, cameraFollow, ThemeBackdrop;
//                  [0] "dust" (soft motes), [1] "cameraMark" (empty),
//                  [2] "levelFlash" (inactive: white flash when the level is
//                  complete), [3] "landingConfetti" (inactive: the final landing)
//   "Pole", "default" (the base platform, solid), "Level" (holds the rings),
//   "levelObj" (becomes the chosen ball's parent), "balls" (ball1..ball36)
//   "bgCanvas" > "BackGround" (the full-screen theme image; see ThemeBackdrop)
//   "frontCanvas" > "LevelBar" > [0] "LevelFill" (fillLvlImage),
//                                [1] "NextLevelBadge" > [0] label (nxtLvlTxt),
//                                [2] "LevelBadge" > [0] label (lvlTxt)
//                 > "Score" (crntScrParent) > [0] "ScoreFace"
//                 > "coinDisplay" > [0] label (coinText), [1] "coinIcon"
//                 > "hand" (inactive tap hint), "txtPos" (where "LEVEL COMPLETED" shows)
//                 > "frontBg" (holds points and greetings; drawn over the rest)
//   "UIManager", "SoundManager"
#pragma once

#include "runtime/scene/World.h"

namespace game {

// Builds the layout into the current scene; registers the play templates
// first when `world` does not have them yet.
void buildPlayScene(rt::World& world);

// The greetings the level controller picks from.
inline constexpr const char* kGoodGreetings[] = {"Perfect!", "Great!", "Awesome!", "Amazing!",
                                                 "Super!"};
inline constexpr const char* kBadGreetings[] = {"Oops!", "Ouch!", "So close!"};

}  // namespace game
