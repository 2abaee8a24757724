// Taps through the real input path: the pointer goes down on a frame and is
// released on the next, at a control's place on the screen (or anywhere), so
// the interface's event system, the ball's jump test and the home screen's
// tap-to-play see exactly what a player's finger would give them.
#pragma once

#include <functional>
#include <optional>

#include "runtime/math/math.h"

namespace rt {
class World;
class SceneObject;
}  // namespace rt

namespace game {

// Where a control lies on the screen (window pixels), if it is a widget
// under a canvas.
std::optional<rt::Vec2> screenPointOf(const rt::SceneObject& control);

// Pointer down at `at` for the next frame (the caller runs the frame).
void pressAt(rt::World& world, rt::Vec2 at);
// Pointer released at `at` for the next frame.
void releaseAt(rt::World& world, rt::Vec2 at);

// Where a bot's presses (down) and releases go. Empty: straight into the
// World's input, as pressAt and releaseAt do; a windowed run hands them to
// the window's own input instead, so they reach the game as a finger does.
using PointerRoute = std::function<void(rt::World&, rt::Vec2 at, bool down)>;
// A press or a release for the next frame, by `route` when it is set.
void sendPointer(rt::World& world, rt::Vec2 at, bool down, const PointerRoute& route);

// A whole tap on a control: two frames. False when it has no screen place.
bool tapControl(rt::World& world, const rt::SceneObject& control);
// A whole tap where no control is (for a jump or the home screen's play).
void tapEmpty(rt::World& world, rt::Vec2 at = {30, 300});

}  // namespace game
