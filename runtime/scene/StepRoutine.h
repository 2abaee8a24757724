// StepRoutine: an operation of a behaviour that runs in steps on the main loop,
// written as a C++20 coroutine:
//
//   rt::StepRoutine BallController::disableLastParticle() {
//     co_await rt::WaitSeconds(1.5f);   // game seconds (scaled by timeScale)
//     ...
//   }
//   startRoutine(disableLastParticle());
//
// A started routine runs at once up to its first co_await. Every wait lasts at
// least until the next frame (or the next physics step). The routine belongs to
// the behaviour that started it and stops for good when that behaviour's object
// is deactivated or destroyed, or the behaviour itself is destroyed.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "runtime/math/std_compat.h"

namespace rt {

enum class WaitKind { None, Seconds, Frame, PhysicsStep };

// A started routine's life in the scheduler: Waiting (suspended at a
// co_await) -> Running (its step runs now) -> Waiting again, or Finished (it
// returned, or was stopped while waiting: its coroutine frame is gone). A stop
// asked for while its step runs (the routine deactivates its own object) makes
// it Stopping: the frame is destroyed once the step returns, never under its
// own feet.
enum class RoutineState { Waiting, Running, Stopping, Finished };

class StepRoutine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;     // game time for Seconds
    float seconds = 0;    // requested wait, resolved by the scheduler
    int64_t notBeforeFrame = 0;

    StepRoutine get_return_object() {
      return StepRoutine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  StepRoutine() = default;
  explicit StepRoutine(Handle h) : handle_(h) {}
  StepRoutine(StepRoutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  StepRoutine& operator=(StepRoutine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  StepRoutine(const StepRoutine&) = delete;
  StepRoutine& operator=(const StepRoutine&) = delete;
  ~StepRoutine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
template <WaitKind K>
struct WaitAwaiter {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(StepRoutine::Handle h) const noexcept {
    h.promise().wait = K;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits the given game seconds (scaled time).
inline detail::WaitAwaiter<WaitKind::Seconds> WaitSeconds(float seconds) { return {seconds}; }
// Waits until the next frame's routine stage.
inline detail::WaitAwaiter<WaitKind::Frame> NextFrame() { return {}; }
// Waits until just before the next physics step.
inline detail::WaitAwaiter<WaitKind::PhysicsStep> NextPhysicsStep() { return {}; }

}  // namespace rt
