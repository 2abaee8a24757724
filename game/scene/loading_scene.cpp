/*
 * Assembles the loading screen in one pass: a canvas with backdrop, spinning ball, logo, bar and
 * caption, then an object whose script receives the bar's fill. Nothing here advances the bar; it
 * is only set to empty. The fill must exist before the loader step, which stores its address.
 */
#include "game/scene/loading_scene.h"

#include "game/flow/SelectionScript.h"
#include "game/level/AnimationScript.h"
#include "game/scene/palette.h"
#include "game/scene/play_wiring.h"
#include "game/scene/screens_widgets.h"
#include "runtime/ui/Canvas.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;

constexpr float kBarWidth = 640, kBarHeight = 44;

}  // namespace

void buildLoadingScene(rt::World& world) {
  wirePlayEvents(world);
  rt::Canvas& canvas = rt::Canvas::create(world, "loadingCanvas", 0);
  SceneObject& root = canvas.object();
  auto& back = stretched(world, "background", root).object().addComponent<rt::Image>();
  // The play scene's camera and backdrop also start from the first theme, so both scenes open in
  // the same colours.
  back.setSprite(palette().themes.front().background);
  back.setRaycastTarget(false);

  // The canvas root's origin is the middle of the screen.
  SceneObject& ball = ballModel(world, root, 5, 200, {0, 230});
  auto& spin = ball.addComponent<AnimationScript>();
  spin.isRotating = true;
  spin.rotationAngle = {0, 1, 0};
  spin.rotationSpeed = 90;

  rt::Text& logo =
      label(world, "logo", root, onScreen({540, 930}, {1000, 180}), "Ringrise", {.size = 150});
  logo.setShadow(
      {.enabled = true, .color = {0.15f, 0.05f, 0.3f, 0.55f}, .offset = {0, -8}, .softness = 12});

  rt::Image& track = box(world, "bar", root, onScreen({540, 560}, {kBarWidth, kBarHeight}),
                         Color{0.12f, 0.08f, 0.25f, 0.3f}, kBarHeight * 0.5f);
  // Inset by 12 in total, the fill is 628 by 32, leaving a 6-unit margin of track all round;
  // radius 16, half its height, rounds the ends fully.
  rt::Image& fill =
      box(world, "fill", track.object(), centred({0, 0}, {kBarWidth - 12, kBarHeight - 12}),
          Color::white(), (kBarHeight - 12) * 0.5f);
  fill.setType(rt::Image::Type::Filled);
  fill.setFillMethod(rt::Image::FillMethod::Horizontal);
  fill.setFillOrigin(rt::Image::FillOrigin::Left);
  fill.setFillAmount(0);
  label(world, "caption", root, onScreen({540, 480}, {600, 70}), "LOADING", {.size = 44});

  auto& loader = world.createObject("Loader").addComponent<SelectionScript>();
  loader.loadingImg = &fill;
}

}  // namespace game
