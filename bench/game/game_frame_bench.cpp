// The cost of one game frame of the real play scene with its screens (every
// behaviour and the physics), while climbing at level 1 and level 400 with
// walls, deaths and continues, during the final plunge through a full
// tower, and of building the play scene with its first frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/bench_stats.h"
#include "bench/game/bot_session.h"
#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/flow/UIManager.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/game_world.h"

namespace {

using Clock = std::chrono::steady_clock;

// Climbing as a player climbs: the bot jumps when the way through the ring
// above is clear, the walls stand (the ball lands on platforms, touches
// their edges, passes rings), and every eighth jump goes into a wall: the
// ball breaks, the fail screen shows, a video continues (or the level
// starts again). Every game frame is timed but the scene loads between
// levels (buildPlaySceneWithFirstFrame times those).
void climbingFrame(benchmark::State& state) {
  bench::BotSession s(int(state.range(0)), 5, 8);
  s.playUntil([&] { return s.ball() && s.ui() && !s.ui()->canTap; }, 600);  // past the home screen
  std::vector<double> us;
  us.reserve(size_t(state.max_iterations));
  int loads = s.world().sceneLoadCount();
  for (auto _ : state) {
    s.beforeFrame();
    auto t0 = Clock::now();
    s.world().frame();
    double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    s.afterFrame();
    if (s.world().sceneLoadCount() != loads) {
      loads = s.world().sceneLoadCount();
      continue;
    }
    us.push_back(elapsed);
  }
  bench::reportTimes(state, us, "us");
  state.counters["deaths"] = s.deaths();
  state.counters["continues"] = s.counts().continuesAsked;
  state.counters["jumps"] = s.counts().jumps;
}
BENCHMARK(climbingFrame)->Arg(1)->Arg(400)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// The final plunge through a full tower: the bot climbs level 400 with its
// 61 rings and walls, and from the last pass every frame until the ball has
// landed and the level is over is timed.
void plungeFrame(benchmark::State& state) {
  constexpr int kRings = 61;
  std::vector<double> us;
  double rings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::BotSession s(400, 5, 0);
    s.playUntil([&] { return s.ball() && s.ui() && s.ui()->circleCount > 0; }, 600);
    s.ui()->circleCount = kRings;
    game::UIManager* ui = s.ui();
    game::BallController* ball = s.ball();
    if (!s.playUntil([&] { return ui->isLevelClear; }, 61 * 200)) {
      state.SkipWithError("the bot did not climb the tower");
      break;
    }
    if (rt::SceneObject* level = s.world().find("Level")) rings = double(level->childCount());
    state.ResumeTiming();
    for (int i = 0; i < 1200 && ball->object().getComponent<rt::RigidBody>(); ++i) {
      auto t0 = Clock::now();
      s.world().frame();
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
  }
  bench::reportTimes(state, us, "us");
  state.counters["rings"] = rings;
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
  bench::reportTimes(state, us, "us");
}
BENCHMARK(buildPlaySceneWithFirstFrame)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
