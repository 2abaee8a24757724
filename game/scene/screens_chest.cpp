// The full chest and what it gives: a chest-only ball, or coins (doubled by
// a video). The prize screens lie over the chest screen, which stays shown
// beneath them, and hide the HUD, so each brings its own coin counter; their
// canvases are made first, so a search by name finds their counter before
// the chest screen's.
//
// chestRewardPop (UIManager::chestRewardPop; Image)
//   [0] title, [1] rays, [2] chest, [3] "open" (openChestReward),
//   [4] "noThanks" (noThanksChest), [5] "coinDisplay" ([0] the coin Text)
// skinRewardPop (Image)
//   [0] title, [1] rays, [2] glow, [3] "prizeBalls" (UIManager::chestBallParent:
//   [0..8] "ball28".."ball36", inactive), [4] "equip" (equipBall),
//   [5] "continue" (continueGame)
// coinRewardPop (Image)
//   [0] title, [1] "coinDisplay" ([0] the coin Text), [2] "prizeArt",
//   [3] "double" (chestCoinDoubleReward), [4] "noThanks" (continueGame),
//   [5] "continue" (continueGame; shown after a double), [6] "GotCoins"
//   ([0] shade, [1] "+50", [2] coin)
#include "game/flow/UIManager.h"
#include "game/level/AnimationScript.h"
#include "game/scene/screens_motion.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "game/scene/ui_sprites.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
namespace colour = ui_colour;

// The prize screens cover what lies beneath: the theme background, darkened.
constexpr Color kPrizeBackdrop{0.58f, 0.5f, 0.84f, 1.0f};
constexpr int kFirstChestBall = 28;
constexpr int kChestBalls = 9;

void fadeInOnShow(SceneObject& screen) { screen.addComponent<ScreenIntro>().seconds = 0.3f; }

Control noThanks(ScreenContext& c, SceneObject& screen, const char* name, const char* text,
                 float y) {
  return textButton(c.world, name, screen, onScreen({540, y}, {460, 96}), text,
                    {.size = 46, .color = Color{1, 1, 1, 0.85f}});
}

void buildChestScreen(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::Chest, colour::kDim, false);
  // Below the HUD's "LEVEL COMPLETED", which stays until the next level.
  screenTitle(c, screen, "CHEST IS FULL!", 1300);
  prizeRays(w, screen, onScreen({540, 960}, {820, 820}));
  rt::Image& chest =
      picture(w, "chest", screen, onScreen({540, 960}, {460, 460}), chestClosedSprite());
  pulse(chest.object(), 0.05f, 2.5f);
  Control open = pillButton(
      w, "open", screen, onScreen({540, 520}, {600, 150}),
      {.fill = colour::kGreen, .text = "OPEN", .textSize = 66, .icon = iconSprite(Icon::Video)});
  onTap(open, c.ui, &UIManager::openChestReward);
  onTap(noThanks(c, screen, "noThanks", "NO THANKS", 340), c.ui, &UIManager::noThanksChest);
  coinCounter(w, "coinDisplay", screen);
  fadeInOnShow(screen);
}

void buildSkinPrize(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::SkinPrize, kPrizeBackdrop, false);
  screenTitle(c, screen, "NEW BALL!", 1420);
  prizeRays(w, screen, onScreen({540, 1040}, {900, 900}));
  picture(w, "glow", screen, onScreen({540, 1040}, {620, 620}), glowSprite(),
          Color{1, 0.95f, 0.75f, 0.7f});
  auto& stage = uiNode(w, "prizeBalls", screen, onScreen({540, 1040}, {400, 400}));
  for (int n = kFirstChestBall; n < kFirstChestBall + kChestBalls; ++n) {
    SceneObject& model = ballModel(w, stage.object(), n, 360);
    model.setActive(false);
    auto& turn = model.addComponent<AnimationScript>();
    turn.isRotating = true;
    turn.rotationAngle = {0, 1, 0};
    turn.rotationSpeed = 70;
  }
  c.ui.chestBallParent = &stage.object();
  Control equip = pillButton(
      w, "equip", screen, onScreen({540, 520}, {560, 150}),
      {.fill = colour::kGreen, .text = "EQUIP", .textSize = 66, .icon = iconSprite(Icon::Check)});
  onTap(equip, c.ui, &UIManager::equipBall);
  onTap(noThanks(c, screen, "continue", "CONTINUE", 340), c.ui, &UIManager::continueGame);
  fadeInOnShow(screen);
}

void buildCoinPrize(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::CoinPrize, kPrizeBackdrop, false);
  screenTitle(c, screen, "YOU WON!", 1420);
  coinCounter(w, "coinDisplay", screen);
  auto& art = uiNode(w, "prizeArt", screen, onScreen({540, 1080}, {800, 800}));
  prizeRays(w, art.object(), centred({0, 0}, {860, 860}));
  picture(w, "chest", art.object(), centred({0, 0}, {440, 440}), chestOpenSprite());

  Control twice = pillButton(w, "double", screen, onScreen({540, 520}, {600, 150}),
                             {.fill = colour::kGreen,
                              .text = "COINS x2",
                              .textSize = 60,
                              .icon = iconSprite(Icon::Video)});
  onTap(twice, c.ui, &UIManager::chestCoinDoubleReward);
  onTap(noThanks(c, screen, "noThanks", "NO THANKS", 340), c.ui, &UIManager::continueGame);
  Control next = pillButton(
      w, "continue", screen, onScreen({540, 430}, {520, 140}),
      {.fill = colour::kBlue, .text = "CONTINUE", .textSize = 58, .icon = iconSprite(Icon::Play)});
  next.object->setActive(false);
  onTap(next, c.ui, &UIManager::continueGame);

  // The prize and the anchor its coins fly from.
  auto& got = uiNode(w, "GotCoins", screen, onScreen({540, 760}, {520, 170}));
  SceneObject& g = got.object();
  label(w, "shade", g, centred({-60, -7}, {360, 160}), "+50",
        {.size = 132, .color = Color{0.2f, 0.1f, 0.35f, 0.45f}, .shadow = false});
  label(w, "amount", g, centred({-60, 2}, {360, 160}), "+50",
        {.size = 132, .color = colour::kYellow});
  picture(w, "coin", g, centred({170, 0}, {120, 120}), coinSprite());
  fadeInOnShow(screen);
}

}  // namespace

void buildChestScreens(ScreenContext& c) {
  buildCoinPrize(c);
  buildSkinPrize(c);
  buildChestScreen(c);
}

}  // namespace game
