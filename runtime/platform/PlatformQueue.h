// PlatformQueue: the main-loop queue of the simulated platform services.
//
// A real SDK answers on the main thread some time after it was asked; the
// simulations post their answers here. A posted task runs on a later frame
// than the one that posted it (never inside the call that posted it), once
// `delay` unscaled game seconds have passed, so a game at time scale 0 still
// gets its ad results. Tasks run after the frame's delayed calls and
// routines (World stage 4), in order of due time, then of posting; a paused
// frame (a full-screen ad up) runs none, so what an ad posts reaches the game
// with its first frame after the ad.
//
// Every task has an owner tag; an owner that dies before its tasks ran calls
// cancelOwner(this) so that none of them touches it afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/scene/World.h"

namespace rt {

class PlatformQueue : public WorldSystem {
 public:
  using TaskId = uint64_t;  // 0 is none

  explicit PlatformQueue(World& world);

  TaskId post(const void* owner, float delaySeconds, std::function<void()> task);
  void cancel(TaskId id);
  void cancelOwner(const void* owner);
  // Tasks posted and not yet run or cancelled.
  size_t pendingCount() const;
  size_t pendingCount(const void* owner) const;

  void afterUpdate() override;

 private:
  struct Task {
    TaskId id;
    const void* owner;
    double due;            // unscaled game time
    int64_t notBeforeFrame;
    std::function<void()> fn;
    bool cancelled = false;
  };
  World& world_;
  std::vector<Task> tasks_;
  TaskId nextId_ = 1;
};

}  // namespace rt
