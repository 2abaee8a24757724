/*
 * Turns a control or a window point into pointer input for the world. Pressing and releasing only
 * fill in the input state, so whoever uses sendPointer must run the frames, while tapControl and
 * tapEmpty run one after each half.
 */
#include "game/autoplay/taps.h"

#include "runtime/scene/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace game {

std::optional<rt::Vec2> screenPointOf(const rt::SceneObject& control) {
  auto* rect = control.getComponent<rt::RectTransform>();
  rt::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas) return std::nullopt;
  return canvas->canvasToScreen(rect->worldRect().center());
}

void pressAt(rt::World& world, rt::Vec2 at) {
  rt::Input& in = world.input();
  in.pointerWentDown = true;
  in.pointerHeld = true;
  in.pointerPosition = at;
  in.pointerDownPosition = at;
}

void releaseAt(rt::World& world, rt::Vec2 at) {
  rt::Input& in = world.input();
  in.pointerReleased = true;
  in.pointerHeld = false;
  in.pointerPosition = at;
}

void sendPointer(rt::World& world, rt::Vec2 at, bool down, const PointerRoute& route) {
  if (route)
    route(world, at, down);
  else if (down)
    pressAt(world, at);
  else
    releaseAt(world, at);
}

// The point is worked out once, before the press, so the release lands there even if the first
// frame moves the control, and control is not read again.
bool tapControl(rt::World& world, const rt::SceneObject& control) {
  auto at = screenPointOf(control);
  if (!at) return false;
  pressAt(world, *at);
  world.frame();
  releaseAt(world, *at);
  world.frame();
  return true;
}

void tapEmpty(rt::World& world, rt::Vec2 at) {
  pressAt(world, at);
  world.frame();
  releaseAt(world, at);
  world.frame();
}

}  // namespace game
