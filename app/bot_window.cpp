/*
 * Connects the bot to the windowed loop: its taps become pushed touches, its steps the loop's
 * frame hooks.
 */
#include "app/bot_window.h"

#include <memory>
#include <string>

#include "runtime/loop/synthetic_touch.h"
#include "runtime/scene/World.h"

namespace app {

game::PointerRoute windowTouches() {
  // Shared by all copies of the returned function, so failing touches are logged once, not at each
  // tap.
  auto warned = std::make_shared<bool>(false);
  return [warned](rt::World& world, rt::Vec2 at, bool down) {
    std::string error;
    if (rt::pushTouch(at, down, world.screen(), &error) || *warned) return;
    *warned = true;
    world.log().warning("autoplay: " + error);
  };
}

int runBotInWindow(rt::World& world, rt::WindowedLoopOptions loop,
                   const game::AutoplayFrameSteps& steps) {
  loop.maxFrames = 0;
  // The hooks refer to `steps` itself, which must live until runWindowed returns.
  loop.beforeFrame = [&steps](rt::World&) { return steps.before(); };
  loop.afterFrame = [&steps](rt::World&) { steps.after(); };
  return rt::runWindowed(world, loop);
}

}  // namespace app
