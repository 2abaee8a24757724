// A World for the platform-service tests: a portrait window, a captured log,
// frames counted in unscaled seconds, and a finger that taps in canvas units.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/scene/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace test {

class ServicesFixture : public ::testing::Test {
 protected:
  ServicesFixture() {
    world.screen().width = 1080;
    world.screen().height = 1920;
    world.log().setCapture(true);
    world.log().setEchoToStderr(false);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  // Seconds of every frame so far: the game's unscaled time and the paused
  // frames' (while an ad's card covers the game, its time stands still).
  double seconds() const { return world.time().unscaledTime + world.pausedSeconds(); }
  // Runs whole frames until at least `s` seconds have passed.
  void advance(double s) {
    double until = seconds() + s - 1e-9;
    while (seconds() < until) world.frame();
  }
  // Runs frames until `done` holds (at most `limit` seconds); returns the
  // seconds it took, or a negative number when it never held.
  template <class Pred>
  double secondsUntil(Pred done, double limit = 30) {
    double start = seconds();
    while (!done()) {
      if (seconds() - start > limit) return -1;
      world.frame();
    }
    return seconds() - start;
  }

  // A press and a release at the centre of a widget, one frame each, as the
  // main loop reports a tap.
  void tapOn(rt::SceneObject& widget) {
    auto* r = widget.getComponent<rt::RectTransform>();
    ASSERT_TRUE(r);
    rt::Canvas* canvas = r->canvas();
    ASSERT_TRUE(canvas);
    tapAt(canvas->canvasToScreen(r->worldRect().center()));
  }
  void tapAt(rt::Vec2 windowPixels) {
    rt::Input& in = world.input();
    in.pointerWentDown = in.pointerHeld = true;
    in.pointerDownPosition = in.pointerPosition = windowPixels;
    world.frame();
    in.pointerHeld = false;
    in.pointerReleased = true;
    world.frame();
  }

  rt::World world;
};

}  // namespace test
