// A windowed bot session: the bot plays ten levels (seed 5, videos that
// finish) in a 540 x 960 window on SDL's offscreen video driver (Mesa's
// software rasteriser, two threads), through the window's own input, at
// the display's pace, as `ringrise --autoplay` does without --headless.
// Every game frame's CPU time is timed (the frame's own thread, so a busy
// machine does not count against it), and every whole frame: from the first
// game frame of a turn of the loop to its picture drawn and handed to the
// window. The slowest game frame is the figure: work that could have been
// done ahead (a clip synthesised, a sprite painted, a shader compiled)
// shows up there; beside it the same without the frames that load the next
// level's scene (the reload is timed on its own by game_bench). The session
// takes about four minutes: it runs once.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "game/autoplay/autoplay_run.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/loop/synthetic_touch.h"
#include "runtime/loop/windowed_loop.h"
#include "tests/support/autoplay_fixture.h"

namespace {

constexpr int kLevels = 10;

double threadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

struct Session {
  bool ran = false;
  bool windowed = false;
  int levelsCleared = 0;
  std::vector<double> gameFrameUs, withoutLoadsUs, wholeFrameMs;
};

// Plays the session once; both benchmarks report from it.
const Session& session() {
  static Session s;
  if (s.ran) return s;
  s.ran = true;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("LP_NUM_THREADS", "2", 1);
  game::test::BotWorld bot(0, 5);
  rt::World& world = *bot.world;
  world.log().setEchoToStderr(false);
  game::AutoplayOptions a = bot.options(kLevels);
  a.pointer = [](rt::World& w, rt::Vec2 at, bool down) { rt::pushTouch(at, down, w.screen()); };

  rt::WindowedLoopOptions loop;
  loop.window.width = 540;
  loop.window.height = 960;
  loop.window.offscreen = true;
  loop.window.resizable = false;
  loop.window.highDpi = false;
  loop.window.vsync = false;
  // As the game does: the clips are made ahead once the first frame shows.
  loop.afterFirstPresent = [](rt::World& w) { w.system<rt::AudioSystem>().makeClipsAhead(); };
  using Clock = std::chrono::steady_clock;
  Clock::time_point turnStart;
  bool inTurn = false;
  double cpuAtStart = 0;
  int loads = world.sceneLoadCount();
  a.frameDriver = [&](const game::AutoplayFrameSteps& steps) {
    loop.beforeFrame = [&](rt::World&) {
      if (!inTurn) {
        turnStart = Clock::now();
        inTurn = true;
      }
      const bool go = steps.before();
      cpuAtStart = threadCpuMicroseconds();
      return go;
    };
    loop.afterFrame = [&](rt::World& w) {
      const double us = threadCpuMicroseconds() - cpuAtStart;
      s.gameFrameUs.push_back(us);
      if (w.sceneLoadCount() == loads) s.withoutLoadsUs.push_back(us);
      loads = w.sceneLoadCount();
      steps.after();
    };
    loop.onPresented = [&](rt::World&) {
      if (inTurn)
        s.wholeFrameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - turnStart).count());
      inTurn = false;
    };
    s.windowed = rt::runWindowed(world, loop) == 0;
  };
  s.levelsCleared = game::runAutoplay(world, a).levelsCleared;
  return s;
}

void check(benchmark::State& state, const Session& s) {
  if (!s.windowed) state.SkipWithError("no offscreen window or OpenGL ES context");
  else if (s.levelsCleared < kLevels) state.SkipWithError("the bot did not clear every level");
}

void windowedSessionGameFrame(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(session());
  const Session& s = session();
  check(state, s);
  bench::reportTimes(state, s.gameFrameUs, "us");
}
BENCHMARK(windowedSessionGameFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void windowedSessionGameFrameWithoutLoads(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(session());
  const Session& s = session();
  check(state, s);
  bench::reportTimes(state, s.withoutLoadsUs, "us");
}
BENCHMARK(windowedSessionGameFrameWithoutLoads)->Iterations(1)->Unit(benchmark::kMillisecond);

void windowedSessionWholeFrame(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(session());
  const Session& s = session();
  check(state, s);
  bench::reportTimes(state, s.wholeFrameMs, "ms");
}
BENCHMARK(windowedSessionWholeFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
