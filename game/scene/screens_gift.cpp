// The daily gift: 50 coins, or 100 by video, every six hours.
//
// rewardCanvas (UIManager::rewardCanvas; Image; Animator trigger
// "rewardBack" slides it out)
//   [0] "coinDisplay" ([0] the coin Text), [1] "panel" > title, "card" >
//       "rays", "gift", "rewardCoinParent" (where its coins start), "prize" >
//       valTxt, coin; "double" (adBtn; doubleReward), "collect" (noThanks;
//       CollectReward), "continue" (continueBtn; continueToBack)
#include "game/flow/UIManager.h"
#include "game/rewards/DailyRewardController.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "game/scene/ui_sprites.h"

namespace game {

using rt::Color;
using rt::SceneObject;
namespace colour = ui_colour;

void buildGiftScreen(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::Gift, colour::kDim, false);
  coinCounter(w, "coinDisplay", screen);
  rt::Animator& exit = addExitAnimator(screen, "rewardBack");
  SceneObject& panel = screenPanel(c, screen, &exit);
  screenTitle(c, panel, "DAILY GIFT", 1380);

  SceneObject& sheet = card(w, "card", panel, onScreen({540, 930}, {860, 700})).object();
  prizeRays(w, sheet, centred({0, 90}, {640, 640}), Color::rgb(0xFFC83D, 0.6f));
  rt::Image& gift = picture(w, "gift", sheet, centred({0, 100}, {330, 330}), giftBoxSprite());
  pulse(gift.object(), 0.05f, 2.5f);
  uiNode(w, "rewardCoinParent", sheet, centred({0, 100}, {10, 10}));
  // The amount ends 28 units before its coin, so up to four digits ("+1000")
  // stay clear of it; the doubled "+100" sits about centred with its coin.
  auto& prize = uiNode(w, "prize", sheet, centred({0, -200}, {760, 130}));
  rt::Text& value = label(w, "value", prize.object(), centred({-148, 0}, {400, 130}), "+50",
                          {.size = 110,
                           .color = colour::kOrange,
                           .shadow = false,
                           .align = rt::TextAlignment::MiddleRight});
  picture(w, "coin", prize.object(), centred({130, 0}, {100, 100}), coinSprite());

  Control twice = pillButton(w, "double", panel, onScreen({540, 470}, {620, 150}),
                             {.fill = colour::kGreen,
                              .text = "COLLECT x2",
                              .textSize = 60,
                              .icon = iconSprite(Icon::Video)});
  Control collect = pillButton(
      w, "collect", panel, onScreen({540, 290}, {440, 116}),
      {.fill = Color::white(), .text = "COLLECT", .textSize = 50, .textColor = colour::kInk});
  collect.face->setBottomEdge(kButtonEdge, colour::kCardEdge);
  Control next = pillButton(
      w, "continue", panel, onScreen({540, 400}, {520, 140}),
      {.fill = colour::kBlue, .text = "CONTINUE", .textSize = 58, .icon = iconSprite(Icon::Play)});
  next.object->setActive(false);

  DailyRewardController* daily = w.findObjectOfType<DailyRewardController>();
  if (!daily) {
    w.log().error("buildGiftScreen: the home screen's daily gift button is missing");
    return;
  }
  daily->rewardCanvas = &screen;
  daily->noThanks = collect.object;
  daily->adBtn = twice.object;
  daily->continueBtn = next.object;
  daily->valTxt = &value.object();
  onTap(collect, *daily, &DailyRewardController::CollectReward);
  onTap(twice, *daily, &DailyRewardController::doubleReward);
  onTap(next, *daily, &DailyRewardController::continueToBack);
}

}  // namespace game
