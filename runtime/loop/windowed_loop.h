// The windowed main loop: an SDL window (portrait, resizable, high-DPI
// aware) with an OpenGL ES 3.0 context, input from mouse, touch and keys,
// and the game frame at a fixed 60 Hz whatever the display does.
//
// The deferred sprites a scene is about to show are painted on other threads:
// the first scene's while the window and its context are being made, a new
// scene's right after the game frame that loaded it.
//
// Each turn of the loop:
//   1. Events: input is queued with the time it happened (see InputMapper);
//      window close quits; focus loss and regain pause and resume the
//      application (World::setApplicationPaused); size changes reach
//      world.screen().
//   2. Real time since the last turn becomes whole game frames (FramePacer):
//      World::frame() runs that many times, each with exactly 1/60 s and, in
//      world.input(), the queued input up to that frame's deadline. While a
//      full-screen ad covers the game those calls are its paused frames
//      (World::frame), so the ad's clock is real time in whole frames. A
//      driver at the controls (the bot) may act before each of them and look
//      after each (WindowedLoopOptions::beforeFrame, afterFrame); its taps
//      land in the frame it made them for.
//   3. If a frame ran (or the window needs repainting) the latest frame is
//      rendered and shown; otherwise, after the first frame and after each
//      scene change, the idle time goes to the renderer's warm-up a step at
//      a time (GlRenderer::warmUp) until it has nothing left to do, then the
//      pictures of the screens still to come are painted ahead
//      (GlRenderer::paintSpritesAhead, on a helper thread), and then
//      the loop sleeps until the next frame is due or an event arrives. A
//      minimised or paused (unfocused) window runs no frames at all.
// The loop ends when the window is closed or the game calls World::quit().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/loop/GlWindow.h"

namespace rt {

class World;

struct WindowedLoopOptions {
  GlWindowOptions window;
  int64_t maxFrames = 0;               // stop after this many game frames; 0: until quit
  // Start-up measurements: asked before each game frame; the loop prints
  // "frame presented" and ends once a frame that began with it true is on
  // screen. Empty: never.
  std::function<bool(const World&)> exitOncePresented;
  // Runs once, right after the first frame is on screen: the place to start
  // what may take a while (the audio device) without delaying the first frame.
  std::function<void(World&)> afterFirstPresent;
  // Runs for every frame that is drawn, just before it goes on screen, with
  // the GL context current (a caller may read the picture back).
  std::function<void(World&)> onPresented;
  // Warm the renderer up in the idle time between the first frames (see
  // GlRenderer::warmUp), so the screens that follow the first do not pay
  // for the driver's first draws.
  bool warmUpRenderer = true;
  // The application lost (true) or regained (false) the focus, after the
  // World was told.
  std::function<void(bool paused)> onPauseChanged;
  // Runs before each game frame. The events it puts on SDL's queue
  // (SDL_PushEvent) are handled as the window's own before the frame runs,
  // so a driver's taps take the player's path. False ends the loop instead.
  std::function<bool(World&)> beforeFrame;
  // Runs after each game frame (after its commit), before anything is drawn.
  std::function<void(World&)> afterFrame;
  // Work for the idle time between frames, a step per call (after the
  // renderer's warm-up); true while it has more. Asked again after each
  // scene change.
  std::function<bool(World&)> idleStep;
};

// 0 after a normal quit; 1 (with the reason in the World's log) when no
// window or no OpenGL ES context could be made. On the desktop the program
// turns the loop (desktop_loop.cpp). In the browser (browser_loop.cpp) the
// page's frame callback turns it and this does not return: main ends and
// the loop runs on with the caller's frame left as it was.
int runWindowed(World& world, const WindowedLoopOptions& options);

// The same loop one turn at a time, for hosts that call back once per frame
// instead of letting a program loop (the browser). runWindowed is
//   while (loop->turn(&waitMs)) wait on the event queue for up to waitMs.
class WindowedLoop {
 public:
  // Opens the window and the renderer; null (with the reason in the World's
  // log) when no window or no OpenGL ES context could be made.
  static std::unique_ptr<WindowedLoop> open(World& world, const WindowedLoopOptions& options);
  ~WindowedLoop();
  WindowedLoop(const WindowedLoop&) = delete;
  WindowedLoop& operator=(const WindowedLoop&) = delete;

  // One turn (steps 1 to 3 above). False once the loop has ended; otherwise
  // *waitMs is how long the caller may sleep before the next turn (0: none).
  bool turn(int* waitMs);
  // One step of WindowedLoopOptions::idleStep if there is time before the
  // next frame is due, for a host whose turns seldom find idle time (the
  // browser calls a turn per display frame, and each runs a game frame);
  // false when none ran.
  bool idleStep();

 private:
  WindowedLoop();
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace rt
