// The game-over screen: how far the player got, the score, a continue by
// video on a short countdown, and the restart.
//
// ovrCanvas (UIManager::ovrCanvas; Image, the theme background dimmed;
// Animator trigger "ovrBack" slides it out)
//   [0] "panel" > "title", "card" > lvlPercentage, "levelRow" ([0] track,
//       [1] "currentBadge", [2] "fill" (the level bar's copy, horizontal
//       fill), [3] "nextBadge", [4] ovrCrntTxt, [5] ovrNxtTxt), "scoreCaption",
//       totalScore1 (its shade), totalScore, "best" > highScoreTxt;
//       "continue" (startAgain) > [0] "content" > "track", fillAlrt (the
//       radial countdown), "icon", "caption"; "restart" (tapToRestart)
#include "game/flow/UIManager.h"
#include "game/scene/screens_motion.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "runtime/ui/CanvasGroup.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
namespace colour = ui_colour;

// Lays the bar and its badges out as siblings in the row, created in the order that gives them
// their child indices. A new object in between would shift the later ones, so append extras at the
// end.
void buildLevelRow(ScreenContext& c, SceneObject& sheet) {
  rt::World& w = c.world;
  auto& row = uiNode(w, "levelRow", sheet, centred({0, 150}, {720, 110}));
  SceneObject& r = row.object();
  // The track spans -280 to 280 and the badges, centred at -300 and 300, reach in to -250 and 250,
  // so each covers 30 units of the track's ends and no gap shows.
  constexpr float kBadge = 100, kBar = 30, kBarWidth = 560;
  box(w, "track", r, centred({0, 0}, {kBarWidth, kBar}), colour::kCardInset, kBar * 0.5f);
  rt::Image& current = box(w, "currentBadge", r, centred({-300, 0}, {kBadge, kBadge}),
                           colour::kPurple, kBadge * 0.5f);
  current.setBottomEdge(kButtonEdge, edgeOf(colour::kPurple));
  // Inset in the track: 22 high against 30 leaves a 4-unit rim above and below, and 520 wide puts
  // its ends at -260 and 260, 10 units inside the badges' inner edges.
  rt::Image& fill = box(w, "fill", r, centred({0, 0}, {kBarWidth - 40, kBar - 8}), colour::kPurple,
                        (kBar - 8) * 0.5f);
  fill.setType(rt::Image::Type::Filled);
  fill.setFillMethod(rt::Image::FillMethod::Horizontal);
  fill.setFillOrigin(rt::Image::FillOrigin::Left);
  fill.setFillAmount(0.5f);
  rt::Image& next = box(w, "nextBadge", r, centred({300, 0}, {kBadge, kBadge}), colour::kCardInset,
                        kBadge * 0.5f);
  next.setBottomEdge(kButtonEdge, colour::kCardEdge);
  // The numbers belong to the row, not to the badges, so they repeat the badges' x of -300 and
  // 300; move a badge and its number must move too.
  c.ui.ovrCrntTxt = &label(w, "currentLevel", r, centred({-300, 2}, {kBadge, kBadge}), "1",
                           {.size = 48, .shadow = false});
  c.ui.ovrNxtTxt = &label(w, "nextLevel", r, centred({300, 2}, {kBadge, kBadge}), "2", inkText(48));
}

// Positions here are relative to the card's middle, with y upwards. The 680-high card reaches from
// -340 to 340, and its contents from 295 (top of the progress line) to -288 (bottom of the best
// score).
void buildCard(ScreenContext& c, SceneObject& panel) {
  rt::World& w = c.world;
  SceneObject& sheet = card(w, "card", panel, onScreen({540, 960}, {900, 680})).object();
  c.ui.lvlPercentage =
      &label(w, "progress", sheet, centred({0, 255}, {800, 80}), "0% COMPLETED", inkText(56));
  buildLevelRow(c, sheet);
  label(w, "scoreCaption", sheet, centred({0, 40}, {600, 56}), "SCORE",
        {.size = 42, .color = colour::kInkSoft, .shadow = false});
  // The shade is the same text 10 units lower, made before the score so that the score lies over
  // it. Both labels must be given the same number, or two different scores overlap.
  c.ui.totalScore1 = &label(w, "scoreShade", sheet, centred({0, -84}, {800, 170}), "0",
                            {.size = 160, .color = colour::kCardEdge, .shadow = false});
  c.ui.totalScore = &label(w, "score", sheet, centred({0, -74}, {800, 170}), "0", inkText(160));
  rt::Image& best = box(w, "best", sheet, centred({0, -245}, {440, 86}), colour::kCardInset, 43);
  c.ui.highScoreTxt = &fillLabel(w, "bestScore", best.object(), "BEST : 0",
                                 {.size = 44, .color = colour::kInkSoft, .shadow = false});
}

// The continue button: its face's alpha tells the game whether it is still
// usable, and the countdown ring inside it is UIManager::fillAlrt.
void buildContinue(ScreenContext& c, SceneObject& panel) {
  rt::World& w = c.world;
  // Made without text or icon, since the ring, icon and caption are built by hand below.
  Control b =
      pillButton(w, "continue", panel, onScreen({540, 470}, {660, 156}), {.fill = colour::kGreen});
  // One CanvasGroup holds all that lies on the button's face, so a single alpha covers ring, icon
  // and caption together.
  SceneObject& content = stretched(w, "content", *b.object).object();
  content.addComponent<rt::CanvasGroup>();
  content.addComponent<DimWithImage>().source = b.face;
  // Shared by track, ring and icon to keep them concentric. The ring ends at x -178 and the
  // caption's box starts at -154, which leaves 24 units between them.
  const rt::Vec2 ringAt{-236, 3};
  picture(w, "track", content, centred(ringAt, {116, 116}), ringSprite(), Color{1, 1, 1, 0.3f});
  rt::Image& ring = picture(w, "countdown", content, centred(ringAt, {116, 116}), ringSprite());
  // The fill runs anticlockwise from the top, so as the amount falls the gap opens at the top and
  // grows clockwise: at 0.75 the quarter from twelve to three o'clock is empty and shows the faint
  // track.
  ring.setType(rt::Image::Type::Filled);
  ring.setFillMethod(rt::Image::FillMethod::Radial360);
  ring.setFillOrigin(rt::Image::FillOrigin::Top);
  ring.setFillClockwise(false);
  picture(w, "icon", content, centred(ringAt, {58, 58}), iconSprite(Icon::Video));
  label(w, "caption", content, centred({56, 2}, {420, 110}), "CONTINUE",
        {.size = 64, .shadow = false});
  c.ui.fillAlrt = &ring;
  onTap(b, c.ui, &UIManager::startAgain);
}

}  // namespace

void buildFailScreen(ScreenContext& c) {
  SceneObject& screen =
      screenRoot(c, Screen::Fail, colour::kDim, false);
  rt::Animator& exit = addExitAnimator(screen, "ovrBack");
  SceneObject& panel = screenPanel(c, screen, &exit);
  screenTitle(c, panel, "LEVEL FAILED", 1370);
  buildCard(c, panel);
  buildContinue(c, panel);
  Control restart = pillButton(c.world, "restart", panel, onScreen({540, 280}, {440, 116}),
                               {.fill = Color::white(),
                                .text = "RESTART",
                                .textSize = 48,
                                .textColor = colour::kInk,
                                .icon = iconSprite(Icon::Restart),
                                .iconTint = colour::kInk});
  restart.face->setBottomEdge(kButtonEdge, colour::kCardEdge);
  onTap(restart, c.ui, &UIManager::tapToRestart);
}

}  // namespace game
