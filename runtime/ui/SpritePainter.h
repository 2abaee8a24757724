// SpritePainter: paints deferred sprites ahead of their first use on a
// helper thread, in the order they were handed over, so that the frame that
// first shows a picture finds its pixels ready instead of painting them.
//
// Where no thread can be started (a platform without threads), the sprites
// wait for paintOneNow(), which a main loop calls in its idle time between
// frames. Sprites already painted, gone, or handed over twice are skipped;
// the painter keeps none alive.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "runtime/ui/Sprite.h"

namespace rt {

class SpritePainter {
 public:
  SpritePainter() = default;
  ~SpritePainter();
  SpritePainter(const SpritePainter&) = delete;
  SpritePainter& operator=(const SpritePainter&) = delete;

  // Sprites to paint, after those handed over before.
  void add(const std::vector<SpriteRef>& sprites);
  // From now on the helper thread paints them (false when none could be
  // started: then only paintOneNow() does).
  bool start();
  // Paints the next waiting sprite on this thread; false when none waits.
  bool paintOneNow();
  // Sprites handed over and not yet painted (or being painted).
  size_t waiting() const;
  // Returns once every sprite handed over so far is painted.
  void finish();

 private:
  void run();
  std::shared_ptr<const Sprite> next();
  void paint(const std::shared_ptr<const Sprite>& sprite);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::weak_ptr<const Sprite>> queue_;
  std::unordered_set<uint64_t> seen_;  // ids queued or being painted
  size_t painting_ = 0;
  bool started_ = false;
  bool stopping_ = false;
  std::thread helper_;
};

}  // namespace rt
