#include "runtime/platform/PlatformQueue.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

PlatformQueue::PlatformQueue(World& world) : world_(world) {}

PlatformQueue::TaskId PlatformQueue::post(const void* owner, float delaySeconds,
                                          std::function<void()> task) {
  // A negative or NaN delay would run "before now": treat it as none.
  double delay = std::isfinite(delaySeconds) && delaySeconds > 0 ? delaySeconds : 0.0;
  const Time& t = world_.time();
  TaskId id = nextId_++;
  tasks_.push_back({id, owner, t.unscaledTime + delay, t.frameCount + 1, std::move(task)});
  return id;
}

void PlatformQueue::cancel(TaskId id) {
  for (auto& t : tasks_)
    if (t.id == id) t.cancelled = true;
}

void PlatformQueue::cancelOwner(const void* owner) {
  for (auto& t : tasks_)
    if (t.owner == owner) t.cancelled = true;
}

size_t PlatformQueue::pendingCount() const {
  return size_t(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t.cancelled; }));
}

size_t PlatformQueue::pendingCount(const void* owner) const {
  return size_t(std::count_if(tasks_.begin(), tasks_.end(),
                              [owner](auto& t) { return !t.cancelled && t.owner == owner; }));
}

void PlatformQueue::afterUpdate() {
  const Time& now = world_.time();
  // Tasks posted while these run wait for a later frame (their notBeforeFrame
  // says so); ids keep the order stable for equal due times.
  std::vector<std::pair<double, TaskId>> order;
  for (auto& t : tasks_)
    if (!t.cancelled && now.frameCount >= t.notBeforeFrame &&
        t.due <= now.unscaledTime + kTimeEpsilon)
      order.emplace_back(t.due, t.id);
  if (order.empty()) return;
  std::sort(order.begin(), order.end());
  for (auto& entry : order) {
    TaskId id = entry.second;
    // Look the task up again: an earlier task may have cancelled it, and
    // posting may have moved the vector.
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](auto& t) { return t.id == id; });
    if (it == tasks_.end() || it->cancelled) continue;
    it->cancelled = true;
    std::function<void()> fn = std::move(it->fn);
    if (fn) fn();
  }
  std::erase_if(tasks_, [](auto& t) { return t.cancelled; });
}

}  // namespace rt
