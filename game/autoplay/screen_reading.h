// What the bot reads off the interface before it taps: where a control is,
// whether it can be used and would be hit, whether a video can be had, and
// whether paid coins are still flying. Nothing here changes the world.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/math/math.h"
#include "runtime/scene/Ref.h"

namespace rt {
class World;
class SceneObject;
}  // namespace rt

namespace game {

// Shown now: set, active in the hierarchy.
bool isShown(const rt::SceneObject* object);
template <class T>
bool isShown(const rt::Ref<T>& object) {
  return isShown(object.get());
}

// The first active object named `name` under `root` (depth first, root
// included), or nullptr.
rt::SceneObject* findShown(rt::SceneObject* root, std::string_view name);

// A control a player could use now: shown, with an interactable button, and
// (unless `anyAlpha`) its image fully opaque, the game's own mark of a
// usable button.
bool isUsable(const rt::SceneObject* control, bool anyAlpha = false);

// The window point where a tap would reach `control`: its centre, when the
// interface's topmost target there belongs to that control's button.
std::optional<rt::Vec2> tapPointOf(rt::World& world, const rt::SceneObject& control);

// A window point where a tap reaches no control (nor a scroll view), from a
// few candidates around the middle of the screen; nullopt when every one is
// covered.
std::optional<rt::Vec2> emptyPoint(rt::World& world);

// The internet is reachable and the video network has a video to show for
// the placement of the scene's video offers (demoads).
bool videoCanBeHad(rt::World& world);

// Coins paid by a screen are still on their way to a counter.
bool coinsInFlight(rt::World& world);

}  // namespace game
