// Frame cost of the renderer on Mesa's software rasteriser with two threads
// at the 1080 x 1920 reference size: a tower of 12 lit rings with the ball,
// its trail and particles, under the demo's full interface.
//
// Goals: median frame <= 10 ms, 99th percentile <= 14 ms (counters
// median_ms and p99_ms). A frame is the game frame, the draw, and glFinish so
// the rasteriser's work is counted, not just queued.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/demo_scene.h"
#include "runtime/loop/GlWindow.h"
#include "runtime/render/GlRenderer.h"
#include "runtime/scene/World.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(p * double(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void BM_RenderTowerAndInterface(benchmark::State& state) {
  setenv("LP_NUM_THREADS", "2", 0);  // the goal is set for two rasteriser threads
  rt::GlWindowOptions wo;
  wo.width = kWidth;
  wo.height = kHeight;
  wo.offscreen = true;
  wo.resizable = false;
  wo.highDpi = false;
  wo.vsync = false;
  std::string error;
  auto window = rt::GlWindow::open(wo, &error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto renderer = rt::GlRenderer::create(&error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  rt::World world;
  world.log().setEchoToStderr(false);
  world.screen().width = kWidth;
  world.screen().height = kHeight;
  world.random().setSeed(7);
  app::registerDemoScene(world, 0, 12);
  world.loadSceneNow(0);
  // Warm up: glyphs, meshes and shader variants are made on first use.
  for (int i = 0; i < 10; ++i) {
    world.frame();
    renderer->render(world, kWidth, kHeight);
    glFinish();
  }

  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    world.frame();
    renderer->render(world, kWidth, kHeight);
    glFinish();
    auto t1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1000.0);
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["scene_meshes"] = renderer->lastFrame().sceneMeshes;
  state.counters["ui_batches"] = renderer->lastFrame().ui.batches;
}
BENCHMARK(BM_RenderTowerAndInterface)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
