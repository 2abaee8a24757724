// The screens of the play scene, one builder per file (screens_home.cpp,
// screens_fail.cpp, ...), called by buildScreens (screens_build.cpp).
//
// Layers. The HUD's canvas ("frontCanvas", sort order 0) stays drawn over
// the screens that show while it is active (home, fail, clear, chest, wheel,
// daily gift): its coin counter is where paid coins fly, and the game puts
// its short messages ("No Internet") on it, so neither may vanish under a
// screen. Those screens keep their content below the HUD's strip at the top
// (level bar and score, down to about 1460 of the 1920 reference units).
// The store, the shield offer and the chest's prize screens hide the HUD and
// bring their own coin counter. The fade to the next level covers all.
// While a modal screen is up, what stands under its dim fades out
// (CoveredByModal, see coverUnderModals in screens_build.cpp): the home
// screen and the HUD's level bar and score under the gift and the wheel, the
// HUD's level bar and score under the clear and fail cards (which show their
// own), and the HUD's coin counter too under the platform's cards.
#pragma once

#include <string>

#include "runtime/math/math.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/Text.h"

namespace game {

class UIManager;
class cameraFollow;

namespace screen_layer {
inline constexpr int kHome = -60;
inline constexpr int kFail = -50;
inline constexpr int kClear = -50;
inline constexpr int kChest = -48;
inline constexpr int kPrize = -46;  // above the chest screen, which stays shown beneath
inline constexpr int kShield = -44;
inline constexpr int kStore = -40;
// The wheel and the gift are modal over play's HUD (its canvas stands at 0):
// what is under them never reads as active. Each shows its own coin counter.
inline constexpr int kWheel = 10;
inline constexpr int kGift = 12;
inline constexpr int kBanner = 40;
inline constexpr int kFade = 50;
}  // namespace screen_layer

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

// The full-screen root of a screen inside a new canvas: an Image that
// catches the pointer, tinted by `tint` (the game may give it the theme
// background as its sprite), with a CanvasGroup, inactive when `shown` is
// false.
rt::SceneObject& screenRoot(ScreenContext& c, const char* canvasName, const char* name,
                            int sortOrder, rt::Color tint, bool shown);
// The screen's exit on `trigger`: it slides down and fades out in 0.3 s.
rt::Animator& addExitAnimator(rt::SceneObject& screen, const char* trigger);
// A full-screen container for the screen's content, added as the screen's
// next child, which slides up and fades in each time the screen shows.
rt::SceneObject& screenPanel(ScreenContext& c, rt::SceneObject& screen,
                             rt::Animator* exitAnimator = nullptr);
// A screen's big white title, centred at height `y` of the reference screen.
rt::Text& screenTitle(ScreenContext& c, rt::SceneObject& parent, std::string text, float y);

}  // namespace game
