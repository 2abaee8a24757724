/*
 * Passes keyed jobs through a queue guarded by one mutex: add() appends, the helper or runOneNow()
 * takes and runs the job with the lock released, and done() then forgets the key. The condition
 * variable serves two waits, the helper's for work and finish()'s for the last job to end.
 */
#include "runtime/scene/WorkAhead.h"

#include <system_error>
#include <utility>

#include "runtime/math/host.h"

namespace rt {

// Jobs that have not begun are dropped, but join() still waits for the one the helper is running.
WorkAhead::~WorkAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    seen_.clear();
  }
  changed_.notify_all();
  if (helper_.joinable()) helper_.join();
}

void WorkAhead::add(uint64_t key, std::function<void()> job) {
  std::lock_guard lock(mutex_);
  if (seen_.insert(key).second) queue_.push_back({key, std::move(job)});
}

bool WorkAhead::start() {
  std::lock_guard lock(mutex_);
  if (started_) return true;
  if (!host::kThreads) return false;
  try {
    helper_ = std::thread([this] { runHelper(); });
  } catch (const std::system_error&) {
    return false;
  }
  started_ = true;
  return true;
}

bool WorkAhead::takeNext(Job& job) {
  if (queue_.empty()) return false;
  job = std::move(queue_.front());
  queue_.pop_front();
  ++running_;
  return true;
}

void WorkAhead::done(uint64_t key) {
  seen_.erase(key);
  --running_;
}

void WorkAhead::runHelper() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job;
    takeNext(job);
    lock.unlock();
    job.run();
    job.run = nullptr;  // what the job holds goes before it counts as done
    lock.lock();
    done(job.key);
    changed_.notify_all();
  }
}

bool WorkAhead::runOneNow() {
  Job job;
  {
    std::lock_guard lock(mutex_);
    if (!takeNext(job)) return false;
  }
  job.run();
  job.run = nullptr;
  {
    std::lock_guard lock(mutex_);
    done(job.key);
  }
  changed_.notify_all();
  return true;
}

size_t WorkAhead::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + running_;
}

void WorkAhead::finish() {
  bool helper;
  {
    std::lock_guard lock(mutex_);
    helper = started_;
  }
  if (!helper) {
    while (runOneNow()) {
    }
  }
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: a job already taken may still be running on the helper or in a
  // runOneNow() on another thread.
  changed_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

}  // namespace rt
