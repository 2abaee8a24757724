#include "runtime/loop/FrameDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "runtime/math/host.h"
#include "runtime/render/sprites_about_to_show.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {

// A warm-up step starts only with at least this long left before the next
// frame is due (a step takes a few milliseconds with a warm shader cache).
constexpr double kWarmUpLeadSeconds = 0.004;
// How long a paused or minimised application sleeps between turns.
constexpr int kBackgroundWaitMs = 250;

// Paints the deferred sprites a world is about to show on other threads:
// at start-up while the main one opens the backend (tens of milliseconds
// spent waiting on the system and the driver), and after a scene change
// before its first frame is drawn. Sprites paint once, safely from any
// thread; the world is not touched after the list is made.
class SpritePrepainter {
 public:
  explicit SpritePrepainter(World& world) {
    forEachSpriteAboutToShow(world, [this](const SpriteRef& s) {
      sprites_.push_back(s);
      return true;
    });
    if (!host::kThreads) {  // painted here, before the backend opens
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

std::unique_ptr<FrameDriver> FrameDriver::start(World& world, const FrameDriverOptions& o,
                                                const OpenBackend& open) {
  std::unique_ptr<LoopBackend> backend;
  {
    SpritePrepainter prepainter(world);
    backend = open();
  }
  if (!backend) return nullptr;
  return std::make_unique<FrameDriver>(world, std::move(backend), o);
}

FrameDriver::FrameDriver(World& world, std::unique_ptr<LoopBackend> backend,
                         const FrameDriverOptions& o)
    : world_(world), backend_(std::move(backend)), o_(o) {
  resized();
  if (o_.paced) {
    awake_ = world_.screen().keepAwake;
    backend_->keepAwake(*awake_);
    last_ = backend_->seconds();
  }
  warming_ = o_.warmUpRenderer && o_.paced;
  sceneLoads_ = world_.sceneLoadCount();
}

FrameDriver::~FrameDriver() = default;

void FrameDriver::resized() {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  backend_->size(ww, wh, pw, ph);
  input_.setWindowSize(ww, wh, pw, ph);
  if (!o_.paced) return;  // headless: the screen is the caller's
  world_.screen().width = pw;
  world_.screen().height = ph;
  repaint_ = true;
}

void FrameDriver::minimized(bool isMinimized) {
  minimized_ = isMinimized;
  if (!isMinimized) repaint_ = true;
}

void FrameDriver::setPause(Pause why, bool on) {
  bool was = pauses_ != 0;
  pauses_ = on ? pauses_ | why : pauses_ & ~unsigned(why);
  bool now = pauses_ != 0;
  if (now == was) return;
  if (now) {
    input_.applyAll(world_.input());
    input_.cancelPointer(world_.input());
  }
  world_.setApplicationPaused(now);
  if (o_.onPauseChanged) o_.onPauseChanged(now);
}

void FrameDriver::input(const InputEvent& e, double ageSeconds) {
  double age = pollStampsCount_ && std::isfinite(ageSeconds) && ageSeconds > 0 ? ageSeconds : 0;
  input_.queue(e, pollTime_ - age);
}

void FrameDriver::poll(double inputTime, bool stampsCount) {
  pollTime_ = inputTime;
  pollStampsCount_ = stampsCount;
  backend_->pollEvents(*this);
}

void FrameDriver::run() {
  int waitMs = 0;
  while (turn(&waitMs))
    if (waitMs > 0) backend_->waitForEvents(waitMs);
}

bool FrameDriver::turn(int* waitMs) {
  *waitMs = 0;
  if (ended_) return false;
  ended_ = !(o_.paced ? turnPaced(waitMs) : turnUnpaced());
  return !ended_;
}

bool FrameDriver::idleStep() { return !ended_ && idleStepIfTime(); }

bool FrameDriver::idleStepIfTime() {
  if (!o_.idleStep || !idleWork_ || !presented_ ||
      pacer_.secondsUntilNextFrame() <= kWarmUpLeadSeconds)
    return false;
  idleWork_ = o_.idleStep(world_);
  return true;
}

// Headless: one frame, with whatever input the backend has, at once.
bool FrameDriver::turnUnpaced() {
  if (quit_ || world_.quitRequested() || (o_.maxFrames > 0 && frames_ >= o_.maxFrames)) return false;
  poll(0, false);
  if (quit_) return false;
  if (o_.beforeFrame) {
    if (!o_.beforeFrame(world_)) return false;
    poll(0, false);
  }
  input_.applyAll(world_.input());
  bool last = o_.exitOncePresented && o_.exitOncePresented(world_);
  world_.frame(Time::kFrameSeconds);
  if (o_.afterFrame) o_.afterFrame(world_);
  ++frames_;
  presented_ = true;
  if (last) return false;
  return !world_.quitRequested() && !(o_.maxFrames > 0 && frames_ >= o_.maxFrames);
}

bool FrameDriver::turnPaced(int* waitMs) {
  if (quit_) return false;
  if (restartClock_) {  // the time spent waiting in the background is not owed
    last_ = backend_->seconds();
    restartClock_ = false;
  }
  double now = backend_->seconds();
  double elapsed = now - last_;
  last_ = now;
  // Input waits, with the time it happened on the pacer's clock, for the
  // game frame of that time (see FramePacer and InputQueue).
  double turnTime = pacer_.now() + elapsed;
  poll(turnTime, true);
  if (quit_) return false;

  if (minimized_ || (paused() && presented_)) {
    // In the background the game stands still, as a paused phone game does:
    // no frames (the ball cannot fall while nobody looks), a repaint when
    // the window is uncovered, a sleep on the event queue, and no frames
    // owed afterwards.
    if (!minimized_ && repaint_) {
      backend_->render(world_);
      backend_->present();
      repaint_ = false;
    }
    input_.applyAll(world_.input());
    pacer_.reset();
    *waitMs = kBackgroundWaitMs;
    restartClock_ = true;
    return true;
  }

  // The very first frame runs at once so the window shows the game quickly.
  int due = presented_ ? pacer_.advance(elapsed) : 1;
  for (int i = 0; i < due && !quit_; ++i) {
    if (o_.beforeFrame) {
      if (!o_.beforeFrame(world_)) {
        quit_ = true;
        break;
      }
      // A driver's input belongs to the frame it made it for.
      poll(presented_ ? pacer_.frameInputDeadline(i) : turnTime, false);
      if (quit_) break;
    }
    if (presented_)
      input_.applyUntil(pacer_.frameInputDeadline(i), world_.input());
    else
      input_.applyAll(world_.input());
    if (o_.exitOncePresented && o_.exitOncePresented(world_)) exitWhenPresented_ = true;
    world_.frame(Time::kFrameSeconds);
    if (o_.afterFrame) o_.afterFrame(world_);
    // A new scene brings new pictures: paint them on several threads
    // before its first frame draws them, and warm up again.
    sceneNotStarted_ = world_.sceneLoadCount() != sceneLoads_;
    if (sceneNotStarted_) {
      sceneLoads_ = world_.sceneLoadCount();
      SpritePrepainter(world_).finish();
      warming_ = o_.warmUpRenderer;
      paintingAhead_ = true;
      idleWork_ = true;
    }
    ++frames_;
    if (awake_ != world_.screen().keepAwake) {
      awake_ = world_.screen().keepAwake;
      backend_->keepAwake(*awake_);
    }
    if (world_.quitRequested() || (o_.maxFrames > 0 && frames_ >= o_.maxFrames)) quit_ = true;
  }
  if (quit_) return false;

  // A scene made at the end of the last frame has not had its first frame
  // yet (its behaviours have not started: labels, themes and counters still
  // hold what the builder put there), so the screen keeps the frame before
  // it until then.
  if ((due > 0 || repaint_) && !sceneNotStarted_) {
    backend_->render(world_);
    if (o_.onPresented) o_.onPresented(world_);
    backend_->present();
    repaint_ = false;
    if (exitWhenPresented_) {
      std::printf("frame presented\n");
      std::fflush(stdout);
      return false;
    }
    if (!presented_) {
      presented_ = true;
      if (o_.afterFirstPresent) o_.afterFirstPresent(world_);
      last_ = backend_->seconds();  // start-up work is not game time
    }
  } else if (warming_ && pacer_.secondsUntilNextFrame() > kWarmUpLeadSeconds) {
    // Idle time: one step of the renderer's warm-up, which the next frame
    // paints over.
    warming_ = backend_->warmUp(world_);
  } else if (paintingAhead_ && pacer_.secondsUntilNextFrame() > kWarmUpLeadSeconds) {
    // Then the pictures of the screens still to come.
    paintingAhead_ = backend_->paintAhead(world_);
  } else if (idleStepIfTime()) {
    // One step of the idle work (FrameDriverOptions::idleStep).
  } else {
    // Nothing due: wait for the next frame, waking early for input.
    int ms = int(std::ceil(pacer_.secondsUntilNextFrame() * 1000.0));
    *waitMs = ms > 0 ? ms : 1;
  }
  return true;
}

}  // namespace rt
