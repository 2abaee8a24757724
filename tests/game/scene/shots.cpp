// Renders a fixed set of scripted moments of the game offscreen as PNG files,
// so anyone can look at every screen without playing (`make shots`):
//   shots OUT_FOLDER [WIDTHxHEIGHT ...]
// Each moment is written as OUT_FOLDER/<moment>_<W>x<H>.png, by default at
// 1080x1920, 540x960 and 1920x1080. Each one starts from a fresh profile with
// a few owned balls and some coins, and is brought up the way a player brings
// it up (the real buttons' handlers, real frames, the real physics).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/level/Rotator.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/spinWait.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/scene/screens_motion.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/platform/LocalGameServices.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "tests/support/game_world.h"
#include "tests/support/tower_walls.h"

namespace {

using namespace game;

struct Moment {
  const char* name;
  // Brings the moment up; returns false when it could not be reached.
  std::function<bool(game::test::GameWorld&)> setUp;
  int frames = 30;  // frames run after the set-up, before the picture
};

void ownSomeBalls(rt::PrefStore& prefs) {
  for (const char* ball : {"ball1", "ball3", "ball5", "ball12", "ball20", "ball31"})
    prefs.setString(ball, keys::kAvailable);
  prefs.setString(keys::kCurrentBall, "ball5");
  prefs.setInt(keys::kCoin, 2640);
  prefs.setInt(keys::kLevel, 7);
  prefs.setInt(keys::kHighScore, 412);
  prefs.setInt("ball14Ad", 2);
  // A returning player: the first-play hand has been shown before.
  prefs.setString(keys::kFirstPlay, keys::kFirstPlayDone);
}

UIManager& ui(rt::World& w) { return *w.findObjectOfType<UIManager>(); }
cameraFollow& cam(rt::World& w) { return *w.findObjectOfType<cameraFollow>(); }

void frames(rt::World& w, int n) {
  for (int i = 0; i < n; ++i) w.frame();
}

BallController* startPlay(rt::World& w) {
  cam(w).startGameFromHere();
  frames(w, 45);
  return w.findObjectOfType<BallController>();
}

// Turns the lowest ring so that one of its walls stands over the ball.
bool wallOverBall(rt::World& w) {
  rt::SceneObject* level = w.find("Level");
  if (!level || level->childCount() == 0) return false;
  return game::test::putAWallOverTheBall(*level->child(0));
}

bool openStore(rt::World& w, int page) {
  cam(w).onStore();
  frames(w, 2);
  storeScroll* pager = w.findObjectOfType<storeScroll>();
  if (!pager) return false;
  pager->SetPage(page);
  pager->SetPageSelection(page);
  frames(w, 30);
  return true;
}

// The real game's local leaderboards and achievements, from memory.
std::unique_ptr<rt::LocalGameServices> services;

const Moment kMoments[] = {
    {"home", [](game::test::GameWorld&) { return true; }, 45},
    {"home_guard",
     [](game::test::GameWorld&) {
       // The first moments after loading: the start guard still holds.
       SelectionScript::canStartGame = false;
       return true;
     },
     40},
    {"play_aura",
     [](game::test::GameWorld& g) {
       BallController* ball = startPlay(*g.world);
       if (!ball) return false;
       // A fast climb: the top tier of the pace meter earns the aura and
       // shows its praise and points.
       ball->scrInt = 12;
       ball->scoreCheck(ball->object());
       return ball->auraOn();
     },
     20},
    {"play_texts",
     [](game::test::GameWorld& g) {
       BallController* ball = startPlay(*g.world);
       if (!ball) return false;
       // Two quick passes: the second praise and points arrive while the
       // first still show.
       ball->scrInt = 5;
       ball->scoreCheck(ball->object());
       ui(*g.world).showGreet("good");
       frames(*g.world, 20);
       ball->scrInt = 9;
       ball->scoreCheck(ball->object());
       ui(*g.world).showGreet("good");
       return true;
     },
     12},
    {"break",
     [](game::test::GameWorld& g) {
       BallController* ball = startPlay(*g.world);
       if (!ball || !wallOverBall(*g.world)) return false;
       tapEmpty(*g.world);
       for (int i = 0; i < 90 && !ball->isOver; ++i) g.world->frame();
       return ball->isOver;
     },
     14},
    {"store_drag",
     [](game::test::GameWorld& g) {
       rt::World& w = *g.world;
       if (!openStore(w, 1)) return false;
       storeScroll* pager = w.findObjectOfType<storeScroll>();
       auto middle = screenPointOf(pager->object());
       auto* area = pager->object().getComponent<rt::RectTransform>();
       rt::RectTransform* view = pager->container ? pager->container->parentRect() : nullptr;
       if (!middle || !area || !view) return false;
       // A finger held down half-way to the next page (pages stand 1.5 widths
       // of the card's inside apart): the last column of this page and the
       // first of the next one show at the card's edges.
       const float scale = area->canvas()->scaleFactor();
       const float travel = 0.5f * 1.5f * view->rect().width * scale;
       rt::Vec2 p{middle->x + 0.45f * area->rect().width * scale, middle->y};
       pressAt(w, p);
       w.frame();
       for (int i = 0; i < 12; ++i) {
         p.x -= travel / 12;
         w.input().pointerPosition = p;
         w.frame();
       }
       return true;
     },
     0},
    {"store_challenges", [](game::test::GameWorld& g) { return openStore(*g.world, 2); }, 10},
    {"store_reveal",
     [](game::test::GameWorld& g) {
       rt::World& w = *g.world;
       if (!openStore(w, 0)) return false;
       cam(w).buyRendom();
       auto* reveal = w.findObjectOfType<StoreReveal>();
       for (int i = 0; i < 900 && reveal && reveal->revealing().empty(); ++i) w.frame();
       return reveal && !reveal->revealing().empty();
     },
     14},
    {"gift", [](game::test::GameWorld& g) { ui(*g.world).opnGiftCanvas(); return true; }, 45},
    {"wheel",
     [](game::test::GameWorld& g) {
       auto* spin = g.world->findObjectOfType<spinWait>();
       if (!spin) return false;
       spin->claimAd();
       return true;
     },
     45},
    {"wheel_won",
     [](game::test::GameWorld& g) {
       auto* spin = g.world->findObjectOfType<spinWait>();
       if (!spin) return false;
       spin->claimAd();
       g.world->frame();
       auto* wheel = g.world->findObjectOfType<FortuneWheelManager>();
       if (!wheel) return false;
       wheel->TurnWheel();
       frames(*g.world, int(FortuneWheelManager::kSpinSeconds * 60) + 20);
       return true;
     },
     10},
    {"leaderboards",
     [](game::test::GameWorld& g) {
       services = std::make_unique<rt::LocalGameServices>(*g.world, "");
       services->reportScore("leaderboard_levels", 7);
       services->reportScore("leaderboard_score", 412);
       services->showLeaderboard();
       return services->isScreenShown();
     },
     30},
    {"achievements",
     [](game::test::GameWorld& g) {
       services = std::make_unique<rt::LocalGameServices>(*g.world, "");
       services->unlockAchievement("achievement_first_clear");
       services->unlockAchievement("achievement_aura");
       services->showAchievements();
       return services->isScreenShown();
     },
     30},
    {"settings", [](game::test::GameWorld& g) { cam(*g.world).onSetting(); return true; }, 45},
    {"clear",
     [](game::test::GameWorld& g) {
       if (!startPlay(*g.world)) return false;
       prefs(*g.world).setFloat(keys::kChestFill, 40);
       UIManager::currentScore = 128;
       ui(*g.world).clearLevel();
       return true;
     },
     50},
    {"fail",
     [](game::test::GameWorld& g) {
       if (!startPlay(*g.world)) return false;
       ui(*g.world).gameOver();
       return true;
     },
     80},
};

int render(const Moment& m, const std::filesystem::path& folder, int width, int height) {
  std::string file = std::string(m.name) + "_" + std::to_string(width) + "x" +
                     std::to_string(height) + ".png";
  int rc = 1;
  {
    game::test::GameWorld g;
    ownSomeBalls(g.prefs());
    rt::World& w = *g.world;
    w.log().setCapture(false);
    w.log().setEchoToStderr(true);
    w.random().setSeed(7);
    w.screen().width = width;
    w.screen().height = height;
    w.system<rt::EventSystem>();
    w.registerScene(1, "play", [](rt::World& world) {
      buildPlayScene(world);
      buildScreens(world);
    });
    w.loadSceneNow(1);
    w.frame();
    SelectionScript::canStartGame = true;
    UIManager::currentScore = 0;
    if (!w.findObjectOfType<UIManager>() || !w.findObjectOfType<cameraFollow>() || !m.setUp(g)) {
      std::printf("FAILED %s: the moment was not reached\n", file.c_str());
    } else {
      rt::CaptureOptions c;
      c.path = (folder / file).string();
      c.frames = m.frames;
      c.width = width;
      c.height = height;
      rc = rt::runCapture(w, c);
      std::printf("%s %s\n", rc == 0 ? "wrote" : "FAILED", c.path.c_str());
    }
    // The services go first: they take their screens out of the World.
    services.reset();
    g.world.reset();
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: shots OUT_FOLDER [WIDTHxHEIGHT ...]\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "shots: cannot make the folder %s: %s\n", argv[1], ec.message().c_str());
    return 2;
  }
  struct Size {
    int w, h;
  };
  std::vector<Size> sizes;
  for (int i = 2; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "shots: \"%s\" is not a size such as 1080x1920\n", argv[i]);
      return 2;
    }
    sizes.push_back({w, h});
  }
  if (sizes.empty()) sizes = {{1080, 1920}, {540, 960}, {1920, 1080}};
  int failures = 0;
  for (Size s : sizes)
    for (const Moment& m : kMoments) failures += render(m, folder, s.w, s.h) != 0;
  return failures == 0 ? 0 : 1;
}
