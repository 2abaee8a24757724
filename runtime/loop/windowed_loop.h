// The windowed game: the frame driver (FrameDriver: pacing, pause, warm-up,
// one display frame per turn) on a window of the platform's backend: an SDL
// window (portrait, resizable, high-DPI aware) with an OpenGL ES 3.0 context
// and input from mouse, touch and keys on the desktop (sdl_backend.cpp), the
// page's canvas in the browser (browser_loop.cpp). The game frame runs at a
// fixed 60 Hz whatever the display does.
//
// The loop ends when the window is closed or the game calls World::quit().
#pragma once

#include "runtime/loop/FrameDriver.h"
#include "runtime/loop/GlWindow.h"

namespace rt {

struct WindowedLoopOptions : FrameDriverOptions {
  GlWindowOptions window;
  // Runs once when the loop has ended, the window still open. On the desktop
  // runWindowed returns right after; in the browser it never returns, so
  // this is where the caller's last words after the loop go.
  std::function<void()> ended;
};

// 0 after a normal quit; 1 (with the reason in the World's log) when no
// window or no OpenGL ES context could be made. On the desktop the program
// turns the loop, sleeping on the event queue between turns. In the browser
// the page's frame callback turns it and this does not return: main ends and
// the loop runs on with the caller's frame left as it was.
int runWindowed(World& world, const WindowedLoopOptions& options);

// The SDL backend of the loop (sdl_backend.cpp): the window of `options`,
// its GL ES context and renderer, SDL's events. Null, with the reason in the
// World's log, when no window or no context could be made.
std::unique_ptr<LoopBackend> openSdlBackend(World& world, const GlWindowOptions& options);

}  // namespace rt
