// Frame cost of the renderer on Mesa's software rasteriser, its thread count
// fixed here (two threads, whatever the environment says), at the 1080 x
// 1920 reference size: the play scene at level 400 with its HUD while the
// bot climbs, and the runtime's demo (a tower of 12 lit rings with the
// ball, its trail and particles, under every kind of widget). A frame is the
// game frame, the draw, and glFinish so the rasteriser's work is counted,
// not just queued.
//
// Two baselines on the same rasteriser in the same run: a clear and swap
// of the window, and one shaded full-screen pass (a surface lit per vertex
// over every pixel). `make bench` prints the frames as multiples
// of them.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/demo_scene.h"
#include "bench/bench_stats.h"
#include "bench/game/bot_session.h"
#include "runtime/loop/GlWindow.h"
#include "runtime/render/GlRenderer.h"
#include "runtime/scene/World.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// The rasteriser's threads: fixed by the benchmark, so that a figure never
// depends on the machine's or the caller's setting.
constexpr const char* kRasteriserThreads = "2";

std::unique_ptr<rt::GlWindow> openWindow(benchmark::State& state) {
  setenv("LP_NUM_THREADS", kRasteriserThreads, 1);
  rt::GlWindowOptions wo;
  wo.width = kWidth;
  wo.height = kHeight;
  wo.offscreen = true;
  wo.resizable = false;
  wo.highDpi = false;
  wo.vsync = false;
  std::string error;
  auto window = rt::GlWindow::open(wo, &error);
  if (!window) state.SkipWithError(error.c_str());
  return window;
}

std::unique_ptr<rt::GlRenderer> makeRenderer(benchmark::State& state) {
  std::string error;
  auto renderer = rt::GlRenderer::create(&error);
  if (!renderer) state.SkipWithError(error.c_str());
  return renderer;
}

// Times `frame` (then glFinish) at every iteration, in milliseconds.
template <class Frame>
void timeFrames(benchmark::State& state, Frame frame) {
  std::vector<double> ms;
  ms.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1000.0);
  }
  bench::reportTimes(state, ms, "ms");
}

void BM_RenderPlayScene400(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  auto renderer = makeRenderer(state);
  if (!renderer) return;
  bench::BotSession s(400, 5, 0);
  s.world().screen().width = kWidth;
  s.world().screen().height = kHeight;
  // Into play, then a second of it: pictures, glyphs, meshes and shader
  // variants are made on first use.
  s.playUntil([&] { return s.ball() && s.ui() && !s.ui()->canTap; }, 600);
  for (int i = 0; i < 60; ++i) {
    s.playUntil([] { return false; }, 1);
    renderer->render(s.world(), kWidth, kHeight);
  }
  glFinish();
  timeFrames(state, [&] {
    s.beforeFrame();
    s.world().frame();
    s.afterFrame();
    renderer->render(s.world(), kWidth, kHeight);
  });
  state.counters["scene_meshes"] = renderer->lastFrame().sceneMeshes;
  state.counters["ui_batches"] = renderer->lastFrame().ui.batches;
}
BENCHMARK(BM_RenderPlayScene400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

// Baseline: the window cleared and shown, nothing drawn.
void BM_ClearAndSwap(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.2f, 0.3f, 0.4f, 1);
  timeFrames(state, [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    window->present();
  });
}
BENCHMARK(BM_ClearAndSwap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Baseline: one pass over every pixel of a lit surface, shaded as the
// game's pieces are (ambient and diffuse light per vertex, the colour
// carried across each pixel), with no depth buffer and no blending.
void BM_ShadedFullScreenPass(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  const char* vertex = R"(#version 300 es
uniform vec3 light;
out vec3 shade;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec3 n = normalize(vec3(p - 0.5, 0.6));
  vec3 base = mix(vec3(0.9, 0.3, 0.2), vec3(0.2, 0.4, 0.9), p.y);
  shade = base * (0.3 + 0.7 * max(dot(n, light), 0.0));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
  const char* fragment = R"(#version 300 es
precision mediump float;
in vec3 shade;
out vec4 colour;
void main() { colour = vec4(shade, 1.0); })";
  GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = glCreateProgram();
  if (vs) glAttachShader(program, vs);
  if (fs) glAttachShader(program, fs);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!vs || !fs || !linked) {
    state.SkipWithError("the shaded pass's program did not build");
    return;
  }
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glUseProgram(program);
  glUniform3f(glGetUniformLocation(program, "light"), 0.36f, 0.48f, 0.8f);
  glViewport(0, 0, kWidth, kHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLES, 0, 3);  // warm up
  glFinish();
  timeFrames(state, [&] { glDrawArrays(GL_TRIANGLES, 0, 3); });
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
}
BENCHMARK(BM_ShadedFullScreenPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_RenderTowerAndInterface(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  auto renderer = makeRenderer(state);
  if (!renderer) return;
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
  timeFrames(state, [&] {
    world.frame();
    renderer->render(world, kWidth, kHeight);
  });
  state.counters["scene_meshes"] = renderer->lastFrame().sceneMeshes;
  state.counters["ui_batches"] = renderer->lastFrame().ui.batches;
}
BENCHMARK(BM_RenderTowerAndInterface)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
