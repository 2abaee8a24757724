#include "runtime/ui/SpritePainter.h"

#include <system_error>

#include "runtime/math/host.h"

namespace rt {

SpritePainter::~SpritePainter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  if (helper_.joinable()) helper_.join();
}

void SpritePainter::add(const std::vector<SpriteRef>& sprites) {
  {
    std::lock_guard lock(mutex_);
    for (const SpriteRef& sprite : sprites)
      if (sprite && !sprite->isPainted() && seen_.insert(sprite->id()).second)
        queue_.push_back(sprite);
  }
  changed_.notify_all();
}

bool SpritePainter::start() {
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

// The next sprite that still exists, counted as being painted; null when
// none waits. Called with the lock held.
std::shared_ptr<const Sprite> SpritePainter::next() {
  while (!queue_.empty()) {
    std::shared_ptr<const Sprite> sprite = queue_.front().lock();
    queue_.pop_front();
    if (sprite) {
      ++painting_;
      return sprite;
    }
  }
  return nullptr;
}

void SpritePainter::paint(const std::shared_ptr<const Sprite>& sprite) {
  sprite->pixels();  // paints a deferred sprite once, safely from any thread
}

void SpritePainter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::shared_ptr<const Sprite> sprite = next();
    if (!sprite) continue;
    lock.unlock();
    paint(sprite);
    const uint64_t id = sprite->id();
    sprite.reset();  // the painter keeps nothing alive
    lock.lock();
    seen_.erase(id);
    --painting_;
    changed_.notify_all();
  }
}

bool SpritePainter::paintOneNow() {
  std::shared_ptr<const Sprite> sprite;
  {
    std::lock_guard lock(mutex_);
    sprite = next();
  }
  if (!sprite) return false;
  paint(sprite);
  {
    std::lock_guard lock(mutex_);
    seen_.erase(sprite->id());
    --painting_;
  }
  changed_.notify_all();
  return true;
}

size_t SpritePainter::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + painting_;
}

void SpritePainter::finish() {
  bool helper;
  {
    std::lock_guard lock(mutex_);
    helper = started_;
  }
  if (!helper) {
    while (paintOneNow()) {
    }
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && painting_ == 0; });
}

}  // namespace rt
