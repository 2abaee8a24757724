// Renders the store offscreen as PNG files, for looking at (not a test):
//   store_shots OUT_FOLDER [WIDTH HEIGHT]
// writes store_coins.png, store_videos.png, store_tasks.png, store_chests.png
// (each page at rest, opened the way a player opens it: the home screen's
// store button, then the pager) and store_roll.png (the coin page in the
// middle of a random unlock).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "game/autoplay/taps.h"
#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/game_world.h"

namespace {

using namespace game;

struct Shot {
  const char* file;
  const char* currentBall;  // decides the page the store opens on
  std::function<void(rt::World&, cameraFollow&)> then;
  int frames = 30;
};

void prepareProfile(rt::PrefStore& p, const char* current) {
  for (int n : {1, 3, 5, 12, 20, 31})
    p.setString(ballKey(n), keys::kAvailable);
  p.setString(alertKey("ball5"), "canFalse");  // ball 3 keeps its new-ball mark
  p.setString(keys::kCurrentBall, current);
  p.setInt(keys::kCoin, 640);
  p.setInt(keys::kLevel, 7);
  p.setInt(adCountKey("ball14"), 2);
  p.setInt(adCountKey("ball17"), 5);
}

int render(const Shot& shot, const std::filesystem::path& folder, int width, int height) {
  game::test::GameWorld g;
  prepareProfile(g.prefs(), shot.currentBall);
  rt::World& w = *g.world;
  w.log().setCapture(false);
  w.log().setEchoToStderr(true);
  w.random().setSeed(7);
  w.system<rt::EventSystem>();
  w.registerScene(1, "play", [](rt::World& world) {
    buildPlayScene(world);
    buildScreens(world);
  });
  w.loadSceneNow(1);
  w.frame();
  w.frame();
  SelectionScript::canStartGame = true;
  auto* cam = w.findObjectOfType<cameraFollow>();
  rt::SceneObject* storeButton = w.find("store");
  if (!cam || !storeButton || !tapControl(w, *storeButton)) {
    std::fprintf(stderr, "%s: the home screen's store button could not be tapped\n", shot.file);
    return 1;
  }
  for (int i = 0; i < 25; ++i) w.frame();
  if (shot.then) shot.then(w, *cam);
  rt::CaptureOptions c;
  c.path = (folder / shot.file).string();
  c.frames = shot.frames;
  c.width = width;
  c.height = height;
  int rc = rt::runCapture(w, c);
  std::printf("%s %s\n", rc == 0 ? "wrote" : "FAILED", c.path.c_str());
  SelectionScript::canStartGame = false;
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: store_shots OUT_FOLDER [WIDTH HEIGHT]\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int width = argc == 4 ? std::atoi(argv[2]) : 720;
  int height = argc == 4 ? std::atoi(argv[3]) : 1280;

  auto tapTile = [](int number) {
    return [number](rt::World& w, cameraFollow&) {
      if (rt::SceneObject* tile = w.find(ballKey(number))) tapControl(w, *tile);
    };
  };
  const Shot shots[] = {
      {"store_coins.png", "ball1", nullptr},
      {"store_videos.png", "ball12", nullptr},
      {"store_tasks.png", "ball20", tapTile(23)},
      {"store_chests.png", "ball31", nullptr},
      {"store_roll.png", "ball1",
       [](rt::World& w, cameraFollow& cam) {
         if (cam.buyBtn) tapControl(w, cam.buyBtn->object());
       },
       70},
  };
  int failures = 0;
  for (const Shot& s : shots) failures += render(s, folder, width, height) != 0;
  return failures == 0 ? 0 : 1;
}
