#include "runtime/loop/windowed_loop.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>

#include "runtime/loop/FramePacer.h"
#include "runtime/loop/InputMapper.h"
#include "runtime/render/GlRenderer.h"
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

struct LoopState {
  bool quit = false;
  bool minimized = false;
  bool paused = false;
  bool repaint = true;
};

}  // namespace

int runWindowed(World& world, const WindowedLoopOptions& o) {
  std::string error;
  std::unique_ptr<GlWindow> window = GlWindow::open(o.window, &error);
  if (!window) {
    world.log().error(error);
    return 1;
  }
  std::string warning;
  std::unique_ptr<GlRenderer> renderer = GlRenderer::create(&error, &warning);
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
    if (paused) input.cancelPointer(world.input());
    world.setApplicationPaused(paused);
    if (o.onPauseChanged) o.onPauseChanged(paused);
  };
  auto handle = [&](const SDL_Event& e) {
    if (input.handle(e, world.input())) return;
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

  while (!state.quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (state.quit) break;

    Uint64 now = SDL_GetPerformanceCounter();
    double elapsed = double(now - last) / ticksPerSecond;
    last = now;
    if (state.minimized) {
      // Nothing to show: sleep on the event queue, and owe no frames after.
      pacer.reset();
      SDL_WaitEventTimeout(nullptr, 250);
      last = SDL_GetPerformanceCounter();
      continue;
    }

    // The very first frame runs at once so the window shows the game quickly.
    int due = presented ? pacer.advance(elapsed) : 1;
    for (int i = 0; i < due && !state.quit; ++i) {
      if (o.exitOncePresented && o.exitOncePresented(world)) exitWhenPresented = true;
      world.frame(Time::kFrameSeconds);
      ++frames;
      keepAwake.apply(world.screen().keepAwake);
      if (world.quitRequested() || (o.maxFrames > 0 && frames >= o.maxFrames)) state.quit = true;
    }
    if (state.quit) break;

    if (due > 0 || state.repaint) {
      int w = world.screen().width, h = world.screen().height;
      renderer->render(world, w, h);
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
    } else {
      // Nothing due: wait for the next frame, waking early for input.
      int ms = int(std::ceil(pacer.secondsUntilNextFrame() * 1000.0));
      SDL_WaitEventTimeout(nullptr, ms > 0 ? ms : 1);
    }
  }
  return 0;
}

}  // namespace rt
