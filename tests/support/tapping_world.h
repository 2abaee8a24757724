// A GameWorld whose tests tap controls where they are drawn, through the
// event system, and fail clearly when a control is not there to tap.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "game/autoplay/taps.h"
#include "tests/support/game_world.h"

namespace game::test {

struct TappingWorld : GameWorld {
  bool tap(rt::SceneObject* control) {
    if (!control) {
      ADD_FAILURE() << "the control to tap is not shown";
      return false;
    }
    bool placed = tapControl(*world, *control);
    EXPECT_TRUE(placed) << control->name() << " has no place on the screen";
    return placed;
  }
  bool tap(std::string_view name) {
    rt::SceneObject* o = world->find(name);
    if (!o) ADD_FAILURE() << "no active object named " << name;
    return o && tap(o);
  }
};

}  // namespace game::test
