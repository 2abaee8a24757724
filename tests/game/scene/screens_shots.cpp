// Renders every screen offscreen as a PNG, for looking at (not a test):
//   screens_shots OUT_FOLDER [WIDTH HEIGHT]
// writes home.png, home_settings.png, fail.png, clear.png, chest.png,
// prize_ball.png, prize_coins.png, shield.png, store_1..4.png, wheel.png,
// wheel_spinning.png, gift.png and loading.png. Each screen is brought up
// the way the game brings it up, with a few owned balls and some coins.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/spinWait.h"
#include "game/scene/loading_scene.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/loop/headless_loop.h"
#include "tests/support/game_world.h"

namespace {

using namespace game;

// A Shot that names only a file and a set-up is taken from the home screen after 45 frames. A
// screen that animates in or out needs its own frame count if 45 frames catch it at the wrong
// moment.
struct Shot {
  const char* file;
  // Runs once, after the scene has loaded and, for inPlay shots, after play has begun. The
  // references are valid only during the call.
  std::function<void(rt::World&, UIManager&, cameraFollow&)> setUp;
  int frames = 45;
  bool inPlay = false;  // shown during play: the home screen has left first
};

// Must run before the scene is loaded, so that whatever reads the preferences while the scene is
// built or started already finds them.
void ownSomeBalls(rt::PrefStore& prefs) {
  for (const char* ball : {"ball1", "ball3", "ball5", "ball12", "ball20", "ball31"})
    prefs.setString(ball, keys::kAvailable);
  prefs.setString(keys::kCurrentBall, "ball5");
  prefs.setInt(keys::kCoin, 640);
  prefs.setInt(keys::kLevel, 7);
  prefs.setInt(keys::kHighScore, 412);
  prefs.setInt("ball14Ad", 2);
}

// Pages count from 0, so store_1.png is page 0 and store_4.png is page 3. The two frames let the
// opened store run before its pager is looked up. Without a pager the store is pictured as it
// opened.
void storePage(rt::World& w, cameraFollow& cam, int page) {
  cam.onStore();
  w.frame();
  w.frame();
  if (storeScroll* pager = w.findObjectOfType<storeScroll>()) {
    pager->SetPage(page);
    pager->SetPageSelection(page);
  }
}

// Builds a new world for each picture, so objects and preferences from one set-up do not reach the
// next. Static members such as UIManager::currentScore belong to the process and outlive the
// world. Returns 0 only when the capture succeeded.
int render(const Shot& shot, const std::filesystem::path& folder, int width, int height) {
  game::test::GameWorld g;
  ownSomeBalls(g.prefs());
  rt::World& w = *g.world;
  w.log().setCapture(false);
  w.log().setEchoToStderr(true);
  // A fixed seed makes the world's random choices repeat, so pictures from two runs can be
  // compared.
  w.random().setSeed(7);
  w.registerScene(1, "play", [](rt::World& world) {
    buildPlayScene(world);
    buildScreens(world);
  });
  w.loadSceneNow(1);
  w.frame();
  // The flag is static, so it is set after the load and the first frame, where nothing done during
  // those can overwrite it.
  SelectionScript::canStartGame = true;
  auto* ui = w.findObjectOfType<UIManager>();
  auto* cam = w.findObjectOfType<cameraFollow>();
  if (!ui || !cam) return 1;
  if (shot.inPlay) {
    cam->startGameFromHere();
    for (int i = 0; i < 45; ++i) w.frame();
  }
  shot.setUp(w, *ui, *cam);
  rt::CaptureOptions c;
  c.path = (folder / shot.file).string();
  c.frames = shot.frames;
  c.width = width;
  c.height = height;
  int rc = rt::runCapture(w, c);
  std::printf("%s %s\n", rc == 0 ? "wrote" : "FAILED", c.path.c_str());
  return rc;
}

int renderLoading(const std::filesystem::path& folder, int width, int height) {
  game::test::GameWorld g;
  rt::World& w = *g.world;
  w.registerScene(0, "loading", buildLoadingScene);
  // An empty scene gives the loading scene a valid build index 1 to hand over to.
  w.registerScene(1, "play", [](rt::World&) {});
  w.loadSceneNow(0);
  rt::CaptureOptions c;
  c.path = (folder / "loading.png").string();
  // With no frames run first, the picture shows the loading screen before it can give way to scene
  // 1.
  c.frames = 0;
  c.width = width;
  c.height = height;
  int rc = rt::runCapture(w, c);
  std::printf("%s %s\n", rc == 0 ? "wrote" : "FAILED", c.path.c_str());
  return rc;
}

}  // namespace

// Exits with 0 when every picture was written, 1 when at least one failed and 2 for a wrong
// argument count. Width and height come as a pair or not at all.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: screens_shots OUT_FOLDER [WIDTH HEIGHT]\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The default 720 by 1280 is the 1080 by 1920 reference layout at two thirds scale, so its
  // proportions are unchanged.
  int width = argc == 4 ? std::atoi(argv[2]) : 720;
  int height = argc == 4 ? std::atoi(argv[3]) : 1280;

  const Shot shots[] = {
      {"home.png", [](rt::World&, UIManager&, cameraFollow&) {}},
      {"home_settings.png", [](rt::World&, UIManager&, cameraFollow& cam) { cam.onSetting(); }},
      {"fail.png", [](rt::World&, UIManager& ui, cameraFollow&) { ui.gameOver(); }, 80, true},
      {"clear.png",
       [](rt::World& w, UIManager& ui, cameraFollow&) {
         prefs(w).setFloat(keys::kChestFill, 40);
         UIManager::currentScore = 128;
         ui.clearLevel();
       },
       50, true},
      {"chest.png",
       [](rt::World&, UIManager& ui, cameraFollow&) {
         ui.clearLevel();
         // Filled between the two calls, so the chest is already full when tapToContinue runs.
         ui.chestObj->setFillAmount(1);
         ui.tapToContinue();
       },
       45, true},
      {"prize_ball.png",
       [](rt::World&, UIManager& ui, cameraFollow&) {
         // The prize pop-up is switched on directly, without playing through a chest first.
         ui.frontCanvas->setActive(false);
         ui.skinRewardPop->setActive(true);
         ui.chestBallChecking();
       }},
      {"prize_coins.png",
       [](rt::World&, UIManager& ui, cameraFollow&) {
         ui.frontCanvas->setActive(false);
         ui.coinRewardPop->setActive(true);
       }},
      {"shield.png",
       [](rt::World&, UIManager& ui, cameraFollow& cam) {
         ui.spikeCount = 3;
         cam.closeHomewait();
       }},
      {"store_1.png", [](rt::World& w, UIManager&, cameraFollow& cam) { storePage(w, cam, 0); }},
      {"store_2.png", [](rt::World& w, UIManager&, cameraFollow& cam) { storePage(w, cam, 1); }},
      {"store_3.png", [](rt::World& w, UIManager&, cameraFollow& cam) { storePage(w, cam, 2); }},
      {"store_4.png", [](rt::World& w, UIManager&, cameraFollow& cam) { storePage(w, cam, 3); }},
      {"wheel.png",
       [](rt::World& w, UIManager&, cameraFollow&) {
         if (auto* spin = w.findObjectOfType<spinWait>()) spin->claimAd();
       }},
      {"wheel_spinning.png",
       [](rt::World& w, UIManager&, cameraFollow&) {
         if (auto* spin = w.findObjectOfType<spinWait>()) spin->claimAd();
         w.frame();
         // The 70 frames run after this must stay fewer than the spin lasts, or the wheel is
         // pictured at rest.
         if (auto* wheel = w.findObjectOfType<FortuneWheelManager>()) wheel->TurnWheel();
       },
       70},
      {"gift.png", [](rt::World&, UIManager& ui, cameraFollow&) { ui.opnGiftCanvas(); }},
  };
  int failures = 0;
  // Each nonzero result counts as one, whatever its value: results 0, 3 and 1 make two failures. A
  // failed shot does not stop the later ones.
  for (const Shot& s : shots) failures += render(s, folder, width, height) != 0;
  failures += renderLoading(folder, width, height) != 0;
  return failures == 0 ? 0 : 1;
}
