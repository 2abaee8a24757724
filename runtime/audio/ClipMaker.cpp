#include "runtime/audio/ClipMaker.h"

#include "runtime/math/host.h"

#include <system_error>

namespace rt {

ClipMaker::~ClipMaker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    seen_.clear();
  }
  changed_.notify_all();
  if (helper_.joinable()) helper_.join();
}

void ClipMaker::add(std::span<const ClipPtr> clips) {
  {
    std::lock_guard lock(mutex_);
    for (const ClipPtr& clip : clips)
      if (clip && !clip->isMade() && seen_.insert(clip.get()).second) queue_.push_back(clip);
  }
  changed_.notify_all();
}

bool ClipMaker::start() {
  std::lock_guard lock(mutex_);
  if (started_) return true;
  if (!host::kThreads) return false;
  try {
    helper_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  started_ = true;
  return true;
}

ClipPtr ClipMaker::next() {
  if (queue_.empty()) return nullptr;
  ClipPtr clip = std::move(queue_.front());
  queue_.pop_front();
  ++making_;
  return clip;
}

void ClipMaker::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    ClipPtr clip = next();
    lock.unlock();
    clip->make();
    lock.lock();
    seen_.erase(clip.get());
    --making_;
    changed_.notify_all();
  }
}

bool ClipMaker::makeOneNow() {
  ClipPtr clip;
  {
    std::lock_guard lock(mutex_);
    clip = next();
  }
  if (!clip) return false;
  clip->make();
  {
    std::lock_guard lock(mutex_);
    seen_.erase(clip.get());
    --making_;
  }
  changed_.notify_all();
  return true;
}

size_t ClipMaker::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + making_;
}

void ClipMaker::finish() {
  bool helper;
  {
    std::lock_guard lock(mutex_);
    helper = started_;
  }
  if (!helper) {
    while (makeOneNow()) {
    }
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && making_ == 0; });
}

}  // namespace rt
