// The cost of one game frame of the real play scene (every behaviour and the
// physics), while climbing at level 1 and level 400 and during the final
// plunge, and of building the play scene with its first frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/ball/cameraFollow.h"
#include "runtime/physics/RigidBody.h"
#include "game/core/pref_keys.h"
#include "game/flow/UIManager.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "runtime/ui/EventSystem.h"
#include "tests/game/support/game_world.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Play {
  game::test::GameWorld g;
  explicit Play(int level) {
    g.prefs().setInt(game::keys::kLevel, level);
    g.world->system<rt::EventSystem>();
    g.world->registerScene(1, "play", [](rt::World& w) { game::buildPlayScene(w); });
    g.world->loadSceneNow(1);
    g.frames(1);
    start();
  }
  // Starts play; on spiked levels the shield offer is declined.
  void start() {
    auto* cam = g.world->findObjectOfType<game::cameraFollow>();
    cam->startGameFromHere();
    g.frames(40);
    g.world->findObjectOfType<game::UIManager>()->declainShield();
    g.frames(20);
  }
  // Takes the walls away so the ball climbs on every tap.
  void openRings() {
    if (rt::SceneObject* level = g.world->find("Level"))
      for (size_t i = 0; i < level->childCount(); ++i) {
        rt::SceneObject* ring = level->child(i);
        for (size_t k = 0; k < ring->childCount(); ++k)
          if (ring->child(k)->compareTag("outer")) g.world->destroy(*ring->child(k));
      }
  }
};

void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  if (us.empty()) return;
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void climbingFrame(benchmark::State& state) {
  Play p(int(state.range(0)));
  std::vector<double> us;
  int frame = 0;
  for (auto _ : state) {
    if (frame % 45 == 0) {
      p.openRings();
      game::pressAt(*p.g.world, {30, 300});
    } else if (frame % 45 == 1) {
      game::releaseAt(*p.g.world, {30, 300});
    }
    auto t0 = Clock::now();
    p.g.world->frame();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    ++frame;
    // A new level when this one is over, so the tower keeps its size.
    auto* ball = p.g.world->findObjectOfType<game::BallController>();
    if (!ball || ball->isOver || p.g.world->findObjectOfType<game::UIManager>()->isLevelClear) {
      state.PauseTiming();
      p.g.world->reloadActiveScene();
      p.g.frames(1);
      p.start();
      frame = 0;
      state.ResumeTiming();
    }
  }
  report(state, us);
}
BENCHMARK(climbingFrame)->Arg(1)->Arg(400)->Iterations(6000)->Unit(benchmark::kMicrosecond);

void plungeFrame(benchmark::State& state) {
  std::vector<double> us;
  for (auto _ : state) {
    state.PauseTiming();
    Play p(400);
    auto* ui = p.g.world->findObjectOfType<game::UIManager>();
    ui->circleCount = 5;  // the five bottom rings: the plunge follows the fifth pass
    auto* ball = p.g.world->findObjectOfType<game::BallController>();
    for (int i = 0; i < 5 && !ui->isLevelClear; ++i) {
      p.openRings();
      game::tapEmpty(*p.g.world);
      p.g.frames(80);
    }
    for (int i = 0; i < 200 && !ui->isLevelClear; ++i) p.g.world->frame();
    state.ResumeTiming();
    // The plunge: from the end sequence's start to the landing.
    for (int i = 0; i < 120 && ball->object().getComponent<rt::RigidBody>(); ++i) {
      auto t0 = Clock::now();
      p.g.world->frame();
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
  }
  report(state, us);
}
BENCHMARK(plungeFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// A reload of the play scene as the game makes it: the tower, the ball, the
// HUD and every screen, and its first frame.
void buildPlaySceneWithFirstFrame(benchmark::State& state) {
  game::test::GameWorld g;
  g.world->system<rt::EventSystem>();
  g.world->registerScene(1, "play", [](rt::World& w) {
    game::buildPlayScene(w);
    game::buildScreens(w);
  });
  g.world->loadSceneNow(1);
  g.frames(1);
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    g.world->loadSceneNow(1);
    g.world->frame();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  report(state, us);
}
BENCHMARK(buildPlaySceneWithFirstFrame)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
