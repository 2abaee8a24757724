// The windowed loop on SDL's offscreen driver: what reaches the screen.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <vector>

#include "runtime/loop/windowed_loop.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/World.h"

namespace rt {
namespace {

const Color kBuilt = Color::rgb(0xff0000);    // what the builder puts in place
const Color kStarted = Color::rgb(0x00ff00);  // what the scene shows once started

// Loads the next scene on its third frame.
struct LoadsNext : Behaviour {
  int frames = 0;
  void update() override {
    if (++frames == 3) world().loadScene(1);
  }
};

// Sets its camera's background when it starts, as the game's screens set
// their labels and themes.
struct PaintsOnStart : Behaviour {
  void start() override {
    auto* camera = object().getComponent<Camera>();
    camera->backgroundTop = camera->backgroundBottom = kStarted;
  }
};

TEST(WindowedLoop, ANewSceneIsFirstShownAfterItsBehavioursStarted) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  world.log().setEchoToStderr(false);
  world.registerScene(0, "first", [](World& w) {
    w.createObject("loader").addComponent<LoadsNext>();
  });
  world.registerScene(1, "second", [](World& w) {
    SceneObject& o = w.createObject("camera");
    auto& camera = o.addComponent<Camera>();
    camera.backgroundTop = camera.backgroundBottom = kBuilt;
    o.addComponent<PaintsOnStart>();
  });
  world.loadSceneNow(0);

  std::vector<std::pair<int, Color>> shown;  // scene and middle pixel of each drawn frame
  WindowedLoopOptions o;
  o.window.width = 64;
  o.window.height = 64;
  o.window.vsync = false;
  o.maxFrames = 8;
  o.onPresented = [&](World& w) {
    int width = w.screen().width, height = w.screen().height;
    unsigned char px[4] = {};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    shown.push_back({w.activeBuildIndex(), Color{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1}});
  };
  if (runWindowed(world, o) != 0) GTEST_SKIP() << "no offscreen OpenGL ES context";

  int secondShown = 0;
  for (auto [scene, colour] : shown) {
    if (scene != 1) continue;
    ++secondShown;
    EXPECT_GT(colour.g, 0.9f) << "the second scene was shown as built, before it started";
    EXPECT_LT(colour.r, 0.1f);
  }
  EXPECT_GE(secondShown, 1) << "the second scene never reached the screen";
}

}  // namespace
}  // namespace rt
