// A world with one canvas, widget builders and a finger that presses, moves
// and lifts in window pixels, one frame per step.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

namespace rt::test {

struct UiFixture : ::testing::Test {
  World world;
  Canvas* canvas = nullptr;

  void SetUp() override {
    setWindow(1080, 1920);
    canvas = &Canvas::create(world, "Canvas");
  }

  void setWindow(int w, int h) {
    world.screen().width = w;
    world.screen().height = h;
  }
  EventSystem& events() { return world.system<EventSystem>(); }

  // A widget of `size` with its pivot at `center`, anchored at the middle of
  // `parent` (the canvas when none).
  RectTransform& widget(const std::string& name, Vec2 center, Vec2 size,
                        SceneObject* parent = nullptr) {
    RectTransform& r = RectTransform::create(world, name, parent ? parent : &canvas->object());
    r.setSize(size);
    r.transform().setPosition({center.x, center.y, 0});
    return r;
  }
  Image& image(const std::string& name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    return widget(name, center, size, parent).object().addComponent<Image>();
  }
  Button& button(const std::string& name, Vec2 center, Vec2 size, int* clicks,
                 SceneObject* parent = nullptr) {
    Image& img = image(name, center, size, parent);
    Button& b = img.object().addComponent<Button>();
    if (clicks) b.addListener([clicks] { ++*clicks; });
    return b;
  }

  // ---- the finger, in canvas units (converted to window pixels) ----
  Vec2 px(Vec2 canvasPoint) { return canvas->canvasToScreen(canvasPoint); }
  void press(Vec2 at) {
    Input& in = world.input();
    in.pointerWentDown = true;
    in.pointerHeld = true;
    in.pointerDownPosition = in.pointerPosition = px(at);
    world.frame();
  }
  void moveTo(Vec2 at) {
    world.input().pointerPosition = px(at);
    world.frame();
  }
  void release(Vec2 at) {
    Input& in = world.input();
    in.pointerPosition = px(at);
    in.pointerHeld = false;
    in.pointerReleased = true;
    world.frame();
  }
  void tap(Vec2 at) {
    press(at);
    release(at);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
};

inline void expectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace rt::test
