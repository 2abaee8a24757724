// The play scene with its screens, for the screen tests: the layout, the
// screens, and helpers to look objects up under a screen and to tap where a
// control is drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "tests/support/game_world.h"
#include "tests/support/scene_lookup.h"

namespace game::test {

// The nearest Button at or above an object.
inline rt::Button* buttonOf(rt::SceneObject* o) {
  for (; o; o = o->parent())
    if (auto* b = o->getComponent<rt::Button>()) return b;
  return nullptr;
}

struct ScreensWorld {
  GameWorld game;
  UIManager* ui = nullptr;
  cameraFollow* cam = nullptr;

  ScreensWorld() {
    world().registerScene(1, "play", [](rt::World& w) {
      buildPlayScene(w);
      buildScreens(w);  // a no-op once the play scene builds them itself
    });
    world().loadSceneNow(1);
    ui = world().findObjectOfType<UIManager>();
    cam = world().findObjectOfType<cameraFollow>();
  }
  rt::World& world() { return *game.world; }
  void frames(int n) { game.frames(n); }

  // Where an object's pivot is drawn, in window pixels.
  rt::Vec2 windowPoint(rt::SceneObject& o) {
    auto* rect = o.getComponent<rt::RectTransform>();
    rt::Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) return {};
    rt::Vec3 p = rect->canvasMatrix().transformPoint({0, 0, 0});
    return canvas->canvasToScreen({p.x, p.y});
  }
  // The rectangle's centre in window pixels.
  rt::Vec2 windowCentre(rt::SceneObject& o) {
    auto* rect = o.getComponent<rt::RectTransform>();
    rt::Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) return {};
    rt::Vec2 c = rect->worldRect().center();
    return canvas->canvasToScreen(c);
  }
  // A press and a release at a window point, over two frames.
  void tapAt(rt::Vec2 at) {
    rt::Input& in = world().input();
    in.pointerPosition = at;
    in.pointerDownPosition = at;
    in.pointerWentDown = true;
    in.pointerHeld = true;
    world().frame();
    in.pointerReleased = true;
    in.pointerHeld = false;
    world().frame();
  }
  void tap(rt::SceneObject& o) { tapAt(windowCentre(o)); }
  rt::EventSystem& events() { return world().system<rt::EventSystem>(); }
};

}  // namespace game::test
