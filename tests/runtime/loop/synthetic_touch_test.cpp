// A program's touches in the windowed loop (SDL's offscreen driver): pushed
// before a frame, they reach that frame as a finger does, through the
// window's own input.
#include "runtime/loop/synthetic_touch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/loop/windowed_loop.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/World.h"

namespace rt {
namespace {

// What each frame's behaviours saw of the input.
struct RecordsInput : Behaviour {
  std::vector<Input>* seen = nullptr;
  void update() override { seen->push_back(world().input()); }
};

TEST(SyntheticTouch, APushedTouchIsTheNextFramesFingerAndTheDriverEndsTheLoop) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  world.log().setEchoToStderr(false);
  std::vector<Input> seen;
  world.registerScene(0, "only", [&seen](World& w) {
    w.createObject("recorder").addComponent<RecordsInput>().seen = &seen;
  });
  world.loadSceneNow(0);

  // Off the middle on both axes, so a flipped axis shows.
  const Vec2 at{16, 72};
  int before = 0, after = 0;
  bool pushed = true;
  WindowedLoopOptions o;
  o.window.width = 64;
  o.window.height = 96;
  o.window.vsync = false;
  o.beforeFrame = [&](World& w) {
    ++before;
    if (before == 3) pushed &= pushTouch(at, true, w.screen());
    if (before == 4) pushed &= pushTouch(at, false, w.screen());
    return before <= 6;  // the seventh frame is not run
  };
  o.afterFrame = [&](World& w) {
    ++after;
    EXPECT_EQ(w.time().frameCount, after) << "afterFrame runs once the frame is done";
  };
  if (runWindowed(world, o) != 0) GTEST_SKIP() << "no offscreen OpenGL ES context";

  EXPECT_TRUE(pushed);
  EXPECT_EQ(before, 7);
  EXPECT_EQ(after, 6);
  ASSERT_EQ(seen.size(), 6u);
  for (size_t f = 0; f < seen.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    EXPECT_EQ(seen[f].pointerWentDown, f == 2);
    EXPECT_EQ(seen[f].pointerReleased, f == 3);
    EXPECT_EQ(seen[f].pointerHeld, f == 2);
  }
  EXPECT_NEAR(seen[2].pointerDownPosition.x, at.x, 0.01f);
  EXPECT_NEAR(seen[2].pointerDownPosition.y, at.y, 0.01f);
  EXPECT_NEAR(seen[3].pointerPosition.x, at.x, 0.01f);
  EXPECT_NEAR(seen[3].pointerPosition.y, at.y, 0.01f);
}

}  // namespace
}  // namespace rt
