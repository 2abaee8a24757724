// The level-clear screen: the score, the chest filling up, the coins won
// (doubled by a video) and the way on.
//
// clearPop (UIManager::clearPop; Image, the theme background dimmed)
//   [0] "panel" > clrPLvl (title), "card" > "scoreCaption", clrPSc2 (shade),
//       clrPSc, "best" > clrPBstS, "chestMeter" > "empty", chestObj (the
//       chest, horizontal fill), chstFillTxt; "GotCoins" ([0] shade, [1]
//       "+50", [2] coin); "chestAdButton" (doubleCoinReward); "continue"
//       (tapToContinue)
#include "game/flow/UIManager.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "game/scene/ui_sprites.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
namespace colour = ui_colour;

void buildChestMeter(ScreenContext& c, SceneObject& sheet) {
  rt::World& w = c.world;
  auto& meter = uiNode(w, "chestMeter", sheet, centred({-200, -160}, {260, 300}));
  SceneObject& m = meter.object();
  picture(w, "empty", m, centred({0, 30}, {220, 220}), chestGreySprite());
  rt::Image& chest = picture(w, "chest", m, centred({0, 30}, {220, 220}), chestClosedSprite());
  chest.setType(rt::Image::Type::Filled);
  chest.setFillMethod(rt::Image::FillMethod::Horizontal);
  chest.setFillOrigin(rt::Image::FillOrigin::Left);
  chest.setFillAmount(0);
  c.ui.chestObj = &chest;
  rt::Image& pill = box(w, "percentBack", m, centred({0, -110}, {170, 64}), colour::kOrange, 32);
  pill.setBottomEdge(4, edgeOf(colour::kOrange));
  c.ui.chstFillTxt = &fillLabel(w, "percent", pill.object(), "0%", {.size = 40, .shadow = false});
}

// The coins of the clear: where the flying coins start, and two labels
// (shade and face) that a doubled reward rewrites.
void buildCoinPrize(rt::World& w, SceneObject& sheet) {
  auto& got = uiNode(w, "GotCoins", sheet, centred({170, -150}, {340, 150}));
  SceneObject& g = got.object();
  label(w, "shade", g, centred({-62, -6}, {250, 140}), "+50",
        {.size = 108, .color = edgeOf(colour::kOrange), .shadow = false});
  label(w, "amount", g, centred({-62, 2}, {250, 140}), "+50",
        {.size = 108, .color = colour::kOrange, .shadow = false});
  picture(w, "coin", g, centred({128, 0}, {92, 92}), coinSprite());
}

}  // namespace

void buildClearScreen(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::Clear, colour::kDim, false);
  SceneObject& panel = screenPanel(c, screen);
  // The title stays below the HUD's "LEVEL COMPLETED", which is still shown.
  c.ui.clrPLvl = &screenTitle(c, panel, "LEVEL 1 CLEARED", 1300);

  SceneObject& sheet = card(w, "card", panel, onScreen({540, 880}, {900, 680})).object();
  label(w, "scoreCaption", sheet, centred({0, 270}, {600, 56}), "SCORE",
        {.size = 42, .color = colour::kInkSoft, .shadow = false});
  c.ui.clrPSc2 = &label(w, "scoreShade", sheet, centred({0, 152}, {800, 170}), "0",
                        {.size = 150, .color = colour::kCardEdge, .shadow = false});
  c.ui.clrPSc = &label(w, "score", sheet, centred({0, 162}, {800, 170}), "0", inkText(150));
  rt::Image& best = box(w, "best", sheet, centred({0, 30}, {440, 80}), colour::kCardInset, 40);
  c.ui.clrPBstS = &fillLabel(w, "bestScore", best.object(), "BEST : 0",
                             {.size = 42, .color = colour::kInkSoft, .shadow = false});
  box(w, "divider", sheet, centred({0, -40}, {780, 4}), colour::kCardInset, 2);
  buildChestMeter(c, sheet);
  buildCoinPrize(w, sheet);

  Control twice = pillButton(w, "chestAdButton", panel, onScreen({540, 425}, {600, 146}),
                             {.fill = colour::kGreen,
                              .text = "COINS x2",
                              .textSize = 60,
                              .icon = iconSprite(Icon::Video)});
  onTap(twice, c.ui, &UIManager::doubleCoinReward);
  Control next = pillButton(
      w, "continue", panel, onScreen({540, 258}, {460, 116}),
      {.fill = colour::kBlue, .text = "CONTINUE", .textSize = 50, .icon = iconSprite(Icon::Play)});
  onTap(next, c.ui, &UIManager::tapToContinue);
}

}  // namespace game
