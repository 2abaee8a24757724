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

int runWindowed(World& world, const WindowedLoopOptions& o) {
  std::string error;
  SpritePrepainter prepainter(world);
  std::unique_ptr<GlWindow> window = GlWindow::open(o.window, &error);
  if (!window) {
    world.log().error(error);
    return 1;
  }
  std::string warning;
  std::unique_ptr<GlRenderer> renderer = GlRenderer::create(&error, &warning);
  prepainter.finish();
  if (!renderer) {
    world.log().error("cannot start the renderer: " + error);
    return 1;
  }
  if (!warning.empty()) world.log().warning(warning);

  InputMapper input;
  FramePacer pacer;
  KeepAwake keepAwake;
  LoopState state;
  auto refreshSize = [&] {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    window->pixelSize(pw, ph);
    window->windowSize(ww, wh);
    input.setWindowSize(ww, wh, pw, ph);
    world.screen().width = pw;
    world.screen().height = ph;
  };
  auto setPaused = [&](bool paused) {
    if (paused == state.paused) return;
    state.paused = paused;
    if (paused) {
      input.applyAll(world.input());
      input.cancelPointer(world.input());
    }
    world.setApplicationPaused(paused);
    if (o.onPauseChanged) o.onPauseChanged(paused);
  };
  auto handle = [&](const SDL_Event& e) {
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
  };

  refreshSize();
  keepAwake.apply(world.screen().keepAwake);
  const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  int64_t frames = 0;
  bool presented = false;
  bool exitWhenPresented = false;
  bool warming = o.warmUpRenderer;
  int sceneLoads = world.sceneLoadCount();
  bool sceneNotStarted = false;

  while (!state.quit) {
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
    if (state.quit) break;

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
      SDL_WaitEventTimeout(nullptr, 250);
      last = SDL_GetPerformanceCounter();
      continue;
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
      }
      ++frames;
      keepAwake.apply(world.screen().keepAwake);
      if (world.quitRequested() || (o.maxFrames > 0 && frames >= o.maxFrames)) state.quit = true;
    }
    if (state.quit) break;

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
        break;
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
    } else {
      // Nothing due: wait for the next frame, waking early for input.
      int ms = int(std::ceil(pacer.secondsUntilNextFrame() * 1000.0));
      SDL_WaitEventTimeout(nullptr, ms > 0 ? ms : 1);
    }
  }
  return 0;
}

}  // namespace rt
