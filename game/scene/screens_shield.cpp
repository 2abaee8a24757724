// The shield offer at the start of a level with many spikes: the player's own
// ball in a bubble, a video for the shield, or on without it.
//
// shieldCanvas (UIManager::shieldCanvas; Image)
//   [0] "shieldBalls": 36 inactive models named "ball1".."ball36" (the game
//       keeps the current ball's and removes the rest), [1] "bubble",
//   [2] title, [3] "subtitle", [4] "protect" (adForShield), [5] "noThanks"
//   (declainShield). The buttons are the screen's own children: the game
//   places its "No Internet" message above the pressed one.
#include "game/core/ball_keys.h"
#include "game/flow/UIManager.h"
#include "game/scene/screens_motion.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"

namespace game {

using rt::Color;
using rt::SceneObject;
namespace colour = ui_colour;

void buildShieldScreen(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::Shield, colour::kDim, false);
  auto& stage = uiNode(w, "shieldBalls", screen, onScreen({540, 1000}, {400, 400}));
  for (int n = 1; n <= kBallCount; ++n) ballModel(w, stage.object(), n, 300).setActive(false);
  picture(w, "bubble", screen, onScreen({540, 1000}, {480, 480}), bubbleSprite());
  screenTitle(c, screen, "SHIELD UP?", 1500);
  label(w, "subtitle", screen, onScreen({540, 1360}, {900, 70}), "Your ball survives one hit",
        {.size = 50});
  Control protect = pillButton(w, "protect", screen, onScreen({540, 480}, {640, 150}),
                               {.fill = colour::kGreen,
                                .text = "PROTECT ME",
                                .textSize = 60,
                                .icon = iconSprite(Icon::Video)});
  onTap(protect, c.ui, &UIManager::adForShield);
  Control skip = textButton(w, "noThanks", screen, onScreen({540, 300}, {460, 96}), "NO THANKS",
                            {.size = 46, .color = Color{1, 1, 1, 0.85f}});
  onTap(skip, c.ui, &UIManager::declainShield);
  screen.addComponent<ScreenIntro>().seconds = 0.3f;
}

}  // namespace game
