// The windowed loop on SDL's offscreen driver: what reaches the screen.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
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

// Takes the focus away on its third frame, as another window would; a
// helper thread gives it back a little later.
struct LosesFocus : Behaviour {
  std::thread giveBack;
  void update() override {
    if (world().time().frameCount != 3) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    giveBack = std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      SDL_Event back{};
      back.type = SDL_WINDOWEVENT;
      back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
      SDL_PushEvent(&back);
    });
  }
  void onDestroy() override {
    if (giveBack.joinable()) giveBack.join();
  }
};

TEST(WindowedLoop, AnUnfocusedWindowRunsNoFramesAndOwesNoneAfter) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  world.log().setEchoToStderr(false);
  world.registerScene(0, "only",
                      [](World& w) { w.createObject("focus").addComponent<LosesFocus>(); });
  world.loadSceneNow(0);

  struct Change {
    bool paused;
    int64_t frame;
    std::chrono::steady_clock::time_point at;
  };
  std::vector<Change> changes;
  WindowedLoopOptions o;
  o.window.width = 64;
  o.window.height = 64;
  o.window.vsync = false;
  o.maxFrames = 20;
  o.onPauseChanged = [&](bool paused) {
    changes.push_back({paused, world.time().frameCount, std::chrono::steady_clock::now()});
  };
  if (runWindowed(world, o) != 0) GTEST_SKIP() << "no offscreen OpenGL ES context";

  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].paused);
  EXPECT_FALSE(changes[1].paused);
  EXPECT_EQ(changes[1].frame, changes[0].frame) << "frames ran while the window was unfocused";
  // 400 ms is 24 frames: had they been owed, the run would have ended at once.
  EXPECT_GE(std::chrono::duration<double>(changes[1].at - changes[0].at).count(), 0.3);
  EXPECT_EQ(world.time().frameCount, 20) << "the game went on after the focus came back";
}

}  // namespace
}  // namespace rt
