// The screens of the play scene, one builder per file (screens_home.cpp,
// screens_fail.cpp, ...), called by buildScreens (screens_build.cpp).
// Each screen's name, canvas, layer and field come from its row of the
// screen table (screen_table.h).
#pragma once

#include <string>

#include "game/scene/screen_table.h"
#include "runtime/math/math.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/Text.h"

namespace game {

class UIManager;
class cameraFollow;

struct ScreenContext {
  rt::World& world;
  UIManager& ui;
  cameraFollow& cam;
};

void buildHomeScreen(ScreenContext& c);
void buildFailScreen(ScreenContext& c);
void buildClearScreen(ScreenContext& c);
void buildChestScreens(ScreenContext& c);  // the chest, its ball prize and its coin prize
void buildShieldScreen(ScreenContext& c);
void buildStoreScreen(ScreenContext& c);
void buildWheelScreen(ScreenContext& c);
void buildGiftScreen(ScreenContext& c);

// The full-screen root of the screen `id` inside a new canvas, named and
// layered by its row of the screen table and held in its UIManager field:
// an Image that catches the pointer, tinted by `tint` (the game may give it
// the theme background as its sprite), with a CanvasGroup, inactive when
// `shown` is false.
rt::SceneObject& screenRoot(ScreenContext& c, Screen id, rt::Color tint, bool shown);
// The screen's exit on `trigger`: it slides down and fades out in 0.3 s.
rt::Animator& addExitAnimator(rt::SceneObject& screen, const char* trigger);
// A full-screen container for the screen's content, added as the screen's
// next child, which slides up and fades in each time the screen shows.
rt::SceneObject& screenPanel(ScreenContext& c, rt::SceneObject& screen,
                             rt::Animator* exitAnimator = nullptr);
// A screen's big white title, centred at height `y` of the reference screen.
rt::Text& screenTitle(ScreenContext& c, rt::SceneObject& parent, std::string text, float y);

}  // namespace game
