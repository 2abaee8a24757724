// The real play scene with its screens (the layout and buildScreens, as the
// app registers them) on the recording fakes of GameWorld, headless. The
// profile can be prepared before load(); the class-wide values the scene's
// behaviours keep across loads are put back before and after each use, so
// one test never sees another's.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/flow/UIManager.h"
#include "game/flow/coinMover.h"
#include "game/level/Rotator.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/tapping_world.h"
#include "tests/support/tower_walls.h"

namespace game::test {

struct ScreensPlay : TappingWorld {
  // The home screen takes input 1.5 s after the scene starts.
  static constexpr int kHomeReadyFrames = 100;

  explicit ScreensPlay(uint64_t seed = 1) {
    world->random().setSeed(seed);
    world->system<rt::EventSystem>();
    world->registerScene(1, "play", [](rt::World& w) {
      buildPlayScene(w);
      buildScreens(w);
    });
  }

  // Loads the play scene and runs `settle` frames (by default until the
  // home screen takes taps).
  void load(int level = 1, int settle = kHomeReadyFrames) {
    if (level > 0) prefs().setInt(keys::kLevel, level);
    world->loadSceneNow(1);
    frames(settle);
  }

  UIManager& ui() { return *world->findObjectOfType<UIManager>(); }
  cameraFollow& camera() { return *world->findObjectOfType<cameraFollow>(); }
  BallController* ball() { return world->findObjectOfType<BallController>(); }

  // Every flying coin landed (paid); false when some still fly after `limit` frames.
  bool settleCoins(int limit = 600) {
    return runUntil([&] { return world->findObjectsOfType<coinMover>(true).empty(); }, limit);
  }
  std::string textOf(const rt::Ref<rt::Text>& t) { return t ? t->text() : "<no label>"; }

  // ---- play ----

  // Taps empty space on the home screen, as a player starts the game.
  BallController* startPlay() {
    tapEmpty(*world);
    frames(40);  // the home screen slides out, the ball bounces
    return ball();
  }
  void jump() { tapEmpty(*world); }
  // Removes the walls of the ring just above the ball, so the next jump passes.
  void openTheNextRing() {
    BallController* b = ball();
    auto all = rings();
    if (!b || size_t(b->hitCount) >= all.size()) return;
    rt::SceneObject* ring = all[size_t(b->hitCount)];
    for (size_t i = 0; i < ring->childCount(); ++i)
      if (ring->child(i)->compareTag("outer")) world->destroy(*ring->child(i));
    frames(1);
  }
  // Turns a ring so that the middle of its first wall stands over the
  // ball's line, and stops it there: the next jump into it kills the ball.
  static void putAWallOverTheBall(rt::SceneObject& ring) {
    ASSERT_TRUE(test::putAWallOverTheBall(ring)) << "the ring has no wall";
  }
  // Jumps into a wall of the ring above the ball; true once the ball is over.
  bool dieOnTheNextRing() {
    BallController* b = ball();
    if (!b) return false;
    auto all = rings();
    if (size_t(b->hitCount) >= all.size()) return false;
    putAWallOverTheBall(*all[size_t(b->hitCount)]);
    frames(30);
    jump();
    return runUntil([&] { return b->isOver; }, 180);
  }
  // Passes every ring (their walls removed) until the level is clear.
  bool climbToTheTop(int limit = 60 * 90) {
    BallController* b = ball();
    if (!b) return false;
    for (int i = 0; i < limit / 60 && !ui().isLevelClear; ++i) {
      openEveryRing();
      jump();
      frames(58);
    }
    return ui().isLevelClear;
  }
};

}  // namespace game::test
