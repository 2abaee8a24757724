// The fortune wheel. The wheel turns to z = -(30 k + 1800) degrees for a drawn
// k in 1..12 and pays the prize of the remainder -(30 k mod 360) (see
// game/rewards/FortuneWheelManager.cpp). A turn by z brings the wheel's own
// direction at angle a (counter-clockwise from +x) to a + z on the screen,
// so the pointer at the top (90 degrees) rests over the sector whose centre
// lies at 90 - z = 90 + 30 k: sector j (centred at 90 + 30 j) is painted with
// the prize of the remainder -30 j, and the pointer always shows what is paid.
//
// spinCanvas (UIManager::spinCanvas; Image)
//   [0] "panel" > title, "wheel" (FortuneWheelManager) > "shadow",
//       "disc" (Circle: the sprite and [0..11] "sector0".."sector11", each
//       [0] its amount, [1] a coin), "pointer", "coinParent", "spin"
//       (spinButton; TurnWheel), "winLight" and "winCallout" (WheelWinLook:
//       the winning sector lit and the amount won, once a spin ends);
//       "spinAgain" (buyButton; startRewardForSpin),
//       "close" (closeBtn; closeSpinCanvas)
#include <cmath>
#include <string>

#include "game/flow/UIManager.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/scene/screens_motion.h"
#include "game/scene/screens_parts.h"
#include "game/scene/screens_widgets.h"
#include "game/scene/ui_sprites.h"
#include "runtime/ui/CanvasGroup.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
using rt::Vec2;
namespace colour = ui_colour;

constexpr float kWheelSide = 820;

// The prize painted on sector j.
int sectorPrize(int j) {
  const WheelPrize* prize = wheelPrizeFor(j == 0 ? 0 : -30 * j);
  return prize ? prize->coins : 0;
}

// A content group inside a button that greys out with the button's face.
SceneObject& dimmingContent(rt::World& w, const Control& b) {
  SceneObject& content = stretched(w, "content", *b.object).object();
  content.addComponent<rt::CanvasGroup>();
  content.addComponent<DimWithImage>().source = b.face;
  return content;
}

SceneObject& buildDisc(rt::World& w, SceneObject& wheel) {
  rt::Image& disc =
      picture(w, "disc", wheel, centred({0, 0}, {kWheelSide, kWheelSide}), wheelSprite());
  const float scale = kWheelSide / 800.0f;  // the sprite's pixels to canvas units
  for (int j = 0; j < kWheelSectors; ++j) {
    float degrees = 90.0f + 30.0f * float(j);
    float a = degrees * rt::kDegToRad;
    Vec2 dir{std::cos(a), std::sin(a)};
    auto& sector = uiNode(w, "sector" + std::to_string(j), disc.object(),
                          centred(dir * (265 * scale), {180, 200}));
    // Upright when the sector is under the pointer.
    sector.object().transform().setLocalEulerAngles({0, 0, degrees - 90.0f});
    label(w, "amount", sector.object(), centred({0, 30}, {170, 80}), std::to_string(sectorPrize(j)),
          {.size = 64, .color = Color::white()});
    picture(w, "coin", sector.object(), centred({0, -46}, {58, 58}), coinSprite());
  }
  return disc.object();
}

}  // namespace

void buildWheelScreen(ScreenContext& c) {
  rt::World& w = c.world;
  SceneObject& screen =
      screenRoot(c, Screen::Wheel, colour::kDim, false);
  SceneObject& panel = screenPanel(c, screen);
  screenTitle(c, panel, "LUCKY WHEEL", 1380);

  auto& wheelRect = uiNode(w, "wheel", panel, onScreen({540, 860}, {kWheelSide, kWheelSide}));
  SceneObject& wheel = wheelRect.object();
  auto& manager = wheel.addComponent<FortuneWheelManager>();
  picture(w, "shadow", wheel, centred({0, -18}, {kWheelSide + 40, kWheelSide + 40}), glowSprite(),
          Color{0.1f, 0.02f, 0.25f, 0.55f});
  manager.Circle = &buildDisc(w, wheel);
  picture(w, "pointer", wheel, centred({0, kWheelSide * 0.5f - 20}, {120, 120}), pointerSprite());
  uiNode(w, "coinParent", wheel, centred({0, 0}, {10, 10}));

  Control spin = circleFace(w, "spin", wheel, centred({0, 0}, {210, 210}), colour::kPink);
  fillLabel(w, "caption", dimmingContent(w, spin), "SPIN", {.size = 62, .shadow = false});
  manager.spinButton = spin.face;
  onTap(spin, manager, &FortuneWheelManager::TurnWheel);

  // The win: a light on the sector under the pointer, the amount on a gold
  // callout over the wheel's lower half. The light lies over the sector's
  // amount, so it stays soft enough for the amount to read through it.
  auto& win = wheel.addComponent<WheelWinLook>();
  win.wheel = &manager;
  win.disc = manager.Circle;
  rt::Image& light = picture(w, "winLight", wheel, centred({0, 250 * kWheelSide / 800.0f}, {280, 300}),
                             glowSprite(), Color{1, 0.86f, 0.2f, 0.55f});
  light.setRaycastTarget(false);
  light.object().setActive(false);
  win.highlight = &light.object();
  rt::Image& callout = box(w, "winCallout", wheel, centred({0, -215}, {360, 132}), colour::kYellow, 66);
  callout.setBottomEdge(8, edgeOf(colour::kYellow));
  callout.setRaycastTarget(false);
  callout.object().setActive(false);
  picture(w, "coin", callout.object(), centred({-110, 0}, {86, 86}), coinSprite());
  win.amount = &label(w, "amount", callout.object(), centred({40, 2}, {220, 110}), "+0",
                      {.size = 76, .color = colour::kInk, .shadow = false});
  win.callout = &callout.object();

  Control again =
      pillButton(w, "spinAgain", panel, onScreen({540, 300}, {600, 146}), {.fill = colour::kGreen});
  SceneObject& againContent = dimmingContent(w, again);
  label(w, "caption", againContent, centred({44, 2}, {420, 110}), "SPIN AGAIN",
        {.size = 58, .shadow = false});
  picture(w, "icon", againContent, centred({-210, 0}, {80, 80}), iconSprite(Icon::Video));
  again.face->setColor({1, 1, 1, 0.5f});
  manager.buyButton = again.face;
  onTap(again, c.ui, &UIManager::startRewardForSpin);

  Control close = circleFace(w, "close", panel, onScreen({100, 1830}, {112, 112}), colour::kRed);
  picture(w, "icon", dimmingContent(w, close), centred({0, 0}, {54, 54}), iconSprite(Icon::Close));
  manager.closeBtn = close.face;
  onTap(close, c.ui, &UIManager::closeSpinCanvas);
  // The HUD's counter is under the dim: the coins won land on this copy.
  coinCounter(w, "coinDisplay", screen);
}

}  // namespace game
