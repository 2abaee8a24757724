// FrameDriver: the game's main loop without a platform. It knows nothing of
// windows, GL or event queues: a LoopBackend (SDL on the desktop, the
// browser's page, none headless) gives it a clock, the platform's events and
// a screen to draw on, and it decides everything else.
//
// Each call of turn() is one display frame:
//   1. Events: the backend hands over what happened since the last turn.
//      Input is queued with the time it happened; quitting ends the loop;
//      losing the focus or being hidden pauses the application
//      (World::setApplicationPaused); size changes reach world.screen().
//   2. Real time since the last turn becomes whole game frames (FramePacer):
//      World::frame() runs that many times, each with exactly 1/60 s and, in
//      world.input(), the queued input up to that frame's deadline. While a
//      full-screen ad covers the game those calls are its paused frames
//      (World::frame), so the ad's clock is real time in whole frames. A
//      driver at the controls (the bot) may act before each of them and look
//      after each (FrameDriverOptions::beforeFrame, afterFrame); the input it
//      makes then lands in the frame it made it for.
//   3. If a frame ran (or the screen needs repainting) the latest frame is
//      drawn and shown; otherwise, after the first frame and after each
//      scene change, the idle time goes to the renderer's warm-up a step at
//      a time (LoopBackend::warmUp) until it has nothing left to do, then to
//      painting the pictures of the screens still to come
//      (LoopBackend::paintAhead), then to the caller's idle work, and then
//      the turn tells how long the host may sleep before the next frame is
//      due. A minimised, hidden or paused
//      (unfocused) application runs no frames at all and owes none after.
//
// The deferred sprites a scene is about to show are painted on other threads:
// the first scene's while the backend opens (the window and its context), a
// new scene's right after the game frame that loaded it.
//
// Unpaced (headless) the clock is not read: each turn runs one game frame at
// once, nothing is drawn, nothing waits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "runtime/loop/FramePacer.h"
#include "runtime/loop/InputQueue.h"

namespace rt {

class World;

// What a backend reports while the driver polls it (LoopBackend::pollEvents).
class LoopEvents {
 public:
  virtual ~LoopEvents() = default;
  // Input that happened `ageSeconds` before the poll began (0: now).
  virtual void input(const InputEvent& event, double ageSeconds) = 0;
  virtual void quit() = 0;
  // The application lost (true) or regained (false) the focus.
  virtual void focusLost(bool lost) = 0;
  // The application went to the background (true) or came back.
  virtual void hidden(bool hidden) = 0;
  virtual void minimized(bool minimized) = 0;
  // The size may have changed (LoopBackend::size is asked again); the
  // screen needs repainting.
  virtual void resized() = 0;
  virtual void exposed() = 0;
};

// One per platform: the clock, the events and the screen.
class LoopBackend {
 public:
  virtual ~LoopBackend() = default;
  // Seconds on a monotonic clock.
  virtual double seconds() = 0;
  // Reports the events that arrived since the last call.
  virtual void pollEvents(LoopEvents& to) = 0;
  // The window's size in the platform's coordinates and the drawable's in
  // pixels.
  virtual void size(int& windowWidth, int& windowHeight, int& pixelWidth, int& pixelHeight) = 0;
  // Draws the world's latest frame, not yet shown; present() shows it.
  virtual void render(World& world) = 0;
  virtual void present() = 0;
  // One step of the renderer's warm-up, drawn where the next frame paints
  // over it; false once there is nothing left to do.
  virtual bool warmUp(World& world) = 0;
  // One step of painting the pictures of the screens still to come (on a
  // helper thread where there are threads); false once there is nothing
  // left for this thread to do.
  virtual bool paintAhead(World& world) = 0;
  // Keeps the screen from dimming (true) or lets it.
  virtual void keepAwake(bool awake) = 0;
  // Sleeps for up to `ms`, waking early when an event arrives.
  virtual void waitForEvents(int ms) = 0;
};

struct FrameDriverOptions {
  int64_t maxFrames = 0;  // stop after this many game frames; 0: until quit
  // Start-up measurements: asked before each game frame; the loop ends once
  // a frame that began with it true is on screen (paced: after printing
  // "frame presented") or, unpaced, has run. Empty: never.
  std::function<bool(const World&)> exitOncePresented;
  // Runs once, right after the first frame is on screen: the place to start
  // what may take a while (the audio device) without delaying the first frame.
  std::function<void(World&)> afterFirstPresent;
  // Runs for every frame that is drawn, just before it goes on screen (a
  // caller may read the picture back).
  std::function<void(World&)> onPresented;
  // Warm the renderer up in the idle time between the first frames (see
  // LoopBackend::warmUp), so the screens that follow the first do not pay
  // for the driver's first draws.
  bool warmUpRenderer = true;
  // The application was paused (true) or resumed (false), after the World
  // was told.
  std::function<void(bool paused)> onPauseChanged;
  // Runs before each game frame. The input it gives the backend (the SDL
  // backend: SDL_PushEvent) is polled before the frame runs and belongs to
  // it, so a driver's taps take the player's path. False ends the loop.
  std::function<bool(World&)> beforeFrame;
  // Runs after each game frame (after its commit), before anything is drawn.
  std::function<void(World&)> afterFrame;
  // Work for the idle time between frames, a step per call (after the
  // renderer's warm-up); true while it has more. Asked again after each
  // scene change.
  std::function<bool(World&)> idleStep;
  // False: headless (see above).
  bool paced = true;
};

class FrameDriver : private LoopEvents {
 public:
  // Opens the backend (`open` logs its reason in the World's log and returns
  // null when it cannot), painting the first scene's sprites meanwhile. Null
  // when the backend did not open.
  using OpenBackend = std::function<std::unique_ptr<LoopBackend>()>;
  static std::unique_ptr<FrameDriver> start(World& world, const FrameDriverOptions& options,
                                            const OpenBackend& open);
  FrameDriver(World& world, std::unique_ptr<LoopBackend> backend, const FrameDriverOptions& options);
  ~FrameDriver() override;
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  // One display frame (steps 1 to 3 above). False once the loop has ended;
  // otherwise *waitMs is how long the host may sleep before the next turn
  // (0: none).
  bool turn(int* waitMs);
  // Turns until the loop ends, sleeping on the backend's events between.
  void run();
  // One step of FrameDriverOptions::idleStep if there is time before the
  // next frame is due, for a host whose turns seldom find idle time (the
  // browser calls a turn per display frame, and each runs a game frame);
  // false when none ran.
  bool idleStep();
  // The host's own word that the application is in the background (a page
  // whose tab is hidden), between turns.
  void setHidden(bool isHidden) { hidden(isHidden); }

  int64_t frames() const { return frames_; }
  bool paused() const { return pauses_ != 0; }
  bool ended() const { return ended_; }

 private:
  // LoopEvents, while polling.
  void input(const InputEvent& event, double ageSeconds) override;
  void quit() override { quit_ = true; }
  void focusLost(bool lost) override { setPause(kUnfocused, lost); }
  void hidden(bool isHidden) override { setPause(kHidden, isHidden); }
  void minimized(bool isMinimized) override;
  void resized() override;
  void exposed() override { repaint_ = true; }

  enum Pause : unsigned { kUnfocused = 1, kHidden = 2 };
  void setPause(Pause why, bool on);
  void poll(double inputTime, bool stampsCount);
  bool turnUnpaced();
  bool turnPaced(int* waitMs);
  bool idleStepIfTime();

  World& world_;
  std::unique_ptr<LoopBackend> backend_;
  FrameDriverOptions o_;
  InputQueue input_;
  FramePacer pacer_;
  std::optional<bool> awake_;
  unsigned pauses_ = 0;
  bool quit_ = false;
  bool minimized_ = false;
  bool repaint_ = true;
  double last_ = 0;
  bool restartClock_ = false;
  // The poll under way: input's time is this, less its age if stamps count.
  double pollTime_ = 0;
  bool pollStampsCount_ = true;
  int64_t frames_ = 0;
  bool presented_ = false;
  bool exitWhenPresented_ = false;
  bool warming_ = true;
  bool paintingAhead_ = true;
  bool idleWork_ = true;
  int sceneLoads_ = 0;
  bool sceneNotStarted_ = false;
  bool ended_ = false;
};

}  // namespace rt
