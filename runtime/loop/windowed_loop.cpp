#include "runtime/loop/windowed_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "runtime/loop/FramePacer.h"
#include "runtime/loop/InputMapper.h"
#include "runtime/render/GlRenderer.h"
#include "runtime/render/sprites_about_to_show.h"
#include "runtime/scene/World.h"
#include "runtime/math/host.h"

namespace rt {

namespace {

// SDL turns the screen saver off while its video runs; the game decides.
class KeepAwake {
 public:
  void apply(bool wanted) {
    if (applied_ && wanted == awake_) return;
    if (wanted)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
    awake_ = wanted;
    applied_ = true;
  }

 private:
  bool awake_ = false;
  bool applied_ = false;
};

// A warm-up step starts only with at least this long left before the next
// frame is due (a step takes a few milliseconds with a warm shader cache).
constexpr double kWarmUpLeadSeconds = 0.004;

struct LoopState {
  bool quit = false;
  bool minimized = false;
  bool paused = false;
  bool repaint = true;
};

// Paints the deferred sprites a world is about to show on other threads:
// at start-up while the main one makes the window and the GL context (tens
// of milliseconds spent waiting on the system and the driver), and after a
// scene change before its first frame is drawn. Sprites paint once, safely
// from any thread; the world is not touched after the list is made.
class SpritePrepainter {
 public:
  explicit SpritePrepainter(World& world) {
    forEachSpriteAboutToShow(world, [this](const SpriteRef& s) {
      sprites_.push_back(s);
      return true;
    });
    if (!host::kThreads) {  // painted here, before the window opens
      for (const SpriteRef& s : sprites_) s->pixels();
      return;
    }
    size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 4,
                                       (sprites_.size() + 3) / 4});
    for (size_t t = 0; t < threads; ++t)
      threads_.emplace_back([this, t, threads] {
        for (size_t i = t; i < sprites_.size(); i += threads) sprites_[i]->pixels();
      });
  }
  ~SpritePrepainter() { finish(); }
  SpritePrepainter(const SpritePrepainter&) = delete;
  SpritePrepainter& operator=(const SpritePrepainter&) = delete;
  void finish() {
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  std::vector<SpriteRef> sprites_;
  std::vector<std::thread> threads_;
};

}  // namespace

// The loop's state between turns: what runWindowed kept in locals, kept
// here so that a host which calls back once per frame (the browser) can run
// the same turns.
struct WindowedLoop::State {
  State(World& w, const WindowedLoopOptions& opts) : world(w), o(opts) {}
  World& world;
  WindowedLoopOptions o;
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  InputMapper input;
  FramePacer pacer;
  KeepAwake keepAwake;
  LoopState state;
  double ticksPerSecond = 0;
  Uint64 last = 0;
  bool restartClock = false;
  int64_t frames = 0;
  bool presented = false;
  bool exitWhenPresented = false;
  bool warming = true;
  bool paintingAhead = true;
  bool idleWork = true;
  int sceneLoads = 0;
  bool sceneNotStarted = false;
  bool ended = false;

  void refreshSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    window->pixelSize(pw, ph);
    window->windowSize(ww, wh);
    input.setWindowSize(ww, wh, pw, ph);
    world.screen().width = pw;
    world.screen().height = ph;
  }
  void setPaused(bool paused) {
    if (paused == state.paused) return;
    state.paused = paused;
    if (paused) {
      input.applyAll(world.input());
      input.cancelPointer(world.input());
    }
    world.setApplicationPaused(paused);
    if (o.onPauseChanged) o.onPauseChanged(paused);
  }
  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        state.quit = true;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        setPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setPaused(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(true); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: setPaused(false); break;
          case SDL_WINDOWEVENT_MINIMIZED: state.minimized = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            state.minimized = false;
            state.repaint = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
            refreshSize();
            state.repaint = true;
            break;
          default: break;
        }
        break;
      default:
        break;
    }
  }
  // One turn; false when the loop ends. *waitMs: how long the caller may
  // wait on the event queue before the next turn.
  bool turn(int* waitMs);
  bool idleStepIfTime() {
    if (!o.idleStep || !idleWork || !presented ||
        pacer.secondsUntilNextFrame() <= kWarmUpLeadSeconds)
      return false;
    idleWork = o.idleStep(world);
    return true;
  }
};

std::unique_ptr<WindowedLoop> WindowedLoop::open(World& world, const WindowedLoopOptions& o) {
  auto s = std::make_unique<State>(world, o);
  std::string error;
  SpritePrepainter prepainter(world);
  s->window = GlWindow::open(o.window, &error);
  if (!s->window) {
    world.log().error(error);
    return nullptr;
  }
  std::string warning;
  s->renderer = GlRenderer::create(&error, &warning);
  prepainter.finish();
  if (!s->renderer) {
    world.log().error("cannot start the renderer: " + error);
    return nullptr;
  }
  if (!warning.empty()) world.log().warning(warning);
  // A window's first frames wait for no shader compilation (see GlRenderer).
  s->renderer->setPaintsColdFramesInSoftware(true);

  s->refreshSize();
  s->keepAwake.apply(world.screen().keepAwake);
  s->ticksPerSecond = double(SDL_GetPerformanceFrequency());
  s->last = SDL_GetPerformanceCounter();
  s->warming = o.warmUpRenderer;
  s->sceneLoads = world.sceneLoadCount();
  std::unique_ptr<WindowedLoop> loop(new WindowedLoop);
  loop->s_ = std::move(s);
  return loop;
}

bool WindowedLoop::idleStep() { return !s_->ended && s_->idleStepIfTime(); }

WindowedLoop::WindowedLoop() = default;
WindowedLoop::~WindowedLoop() = default;

bool WindowedLoop::turn(int* waitMs) {
  *waitMs = 0;
  if (s_->ended) return false;
  s_->ended = !s_->turn(waitMs);
  return !s_->ended;
}

bool WindowedLoop::State::turn(int* waitMs) {
  if (state.quit) return false;
  if (restartClock) {  // the time spent waiting in the background is not owed
    last = SDL_GetPerformanceCounter();
    restartClock = false;
  }
  Uint64 now = SDL_GetPerformanceCounter();
  Uint32 nowTicks = SDL_GetTicks();
  double elapsed = double(now - last) / ticksPerSecond;
  last = now;
  // Input waits, with the time it happened on the pacer's clock, for the
  // game frame of that time (see FramePacer and InputMapper).
  double turnTime = pacer.now() + elapsed;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (InputMapper::isInput(e))
      input.queue(e, turnTime - InputMapper::secondsBefore(nowTicks, e));
    else
      handle(e);
  }
  if (state.quit) return false;

  if (state.minimized || (state.paused && presented)) {
    // In the background the game stands still, as a paused phone game does:
    // no frames (the ball cannot fall while nobody looks), a repaint when
    // the window is uncovered, a sleep on the event queue, and no frames
    // owed afterwards.
    if (!state.minimized && state.repaint) {
      renderer->render(world, world.screen().width, world.screen().height);
      window->present();
      state.repaint = false;
    }
    input.applyAll(world.input());
    pacer.reset();
    *waitMs = 250;
    restartClock = true;
    return true;
  }

  // The very first frame runs at once so the window shows the game quickly.
  int due = presented ? pacer.advance(elapsed) : 1;
  for (int i = 0; i < due && !state.quit; ++i) {
    if (o.beforeFrame) {
      if (!o.beforeFrame(world)) {
        state.quit = true;
        break;
      }
      // A driver's taps belong to the frame it made them for.
      double at = presented ? pacer.frameInputDeadline(i) : turnTime;
      while (SDL_PollEvent(&e)) {
        if (InputMapper::isInput(e))
          input.queue(e, at);
        else
          handle(e);
      }
      if (state.quit) break;
    }
    if (presented)
      input.applyUntil(pacer.frameInputDeadline(i), world.input());
    else
      input.applyAll(world.input());
    if (o.exitOncePresented && o.exitOncePresented(world)) exitWhenPresented = true;
    world.frame(Time::kFrameSeconds);
    if (o.afterFrame) o.afterFrame(world);
    // A new scene brings new pictures: paint them on several threads
    // before its first frame draws them, and warm up again.
    sceneNotStarted = world.sceneLoadCount() != sceneLoads;
    if (sceneNotStarted) {
      sceneLoads = world.sceneLoadCount();
      SpritePrepainter(world).finish();
      warming = o.warmUpRenderer;
      paintingAhead = true;
      idleWork = true;
    }
    ++frames;
    keepAwake.apply(world.screen().keepAwake);
    if (world.quitRequested() || (o.maxFrames > 0 && frames >= o.maxFrames)) state.quit = true;
  }
  if (state.quit) return false;

  // A scene made at the end of the last frame has not had its first frame
  // yet (its behaviours have not started: labels, themes and counters still
  // hold what the builder put there), so the screen keeps the frame before
  // it until then.
  if ((due > 0 || state.repaint) && !sceneNotStarted) {
    int w = world.screen().width, h = world.screen().height;
    renderer->render(world, w, h);
    if (o.onPresented) o.onPresented(world);
    window->present();
    state.repaint = false;
    if (exitWhenPresented) {
      std::printf("frame presented\n");
      std::fflush(stdout);
      return false;
    }
    if (!presented) {
      presented = true;
      if (o.afterFirstPresent) o.afterFirstPresent(world);
      last = SDL_GetPerformanceCounter();  // start-up work is not game time
    }
  } else if (warming && pacer.secondsUntilNextFrame() > kWarmUpLeadSeconds) {
    // Idle time: one step of the renderer's warm-up, which the next frame
    // paints over (see GlRenderer::warmUp).
    warming = renderer->warmUp(world);
  } else if (paintingAhead && pacer.secondsUntilNextFrame() > kWarmUpLeadSeconds) {
    // Then the pictures of the screens still to come (GlRenderer::paintSpritesAhead).
    paintingAhead = renderer->paintSpritesAhead(world);
  } else if (idleStepIfTime()) {
    // One step of the idle work (WindowedLoopOptions::idleStep).
  } else {
    // Nothing due: wait for the next frame, waking early for input.
    int ms = int(std::ceil(pacer.secondsUntilNextFrame() * 1000.0));
    *waitMs = ms > 0 ? ms : 1;
  }
  return true;
}

}  // namespace rt
