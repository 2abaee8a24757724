// SpritePainter: paints deferred sprites ahead of their first use on a
// helper thread, in the order they were handed over, so that the frame that
// first shows a picture finds its pixels ready instead of painting them.
//
// Where no thread can be started (a platform without threads), the sprites
// wait for paintOneNow(), which a main loop calls in its idle time between
// frames. Sprites already painted, gone, or handed over twice are skipped;
// the painter keeps none alive.
#pragma once

#include <vector>

#include "runtime/scene/WorkAhead.h"
#include "runtime/ui/Sprite.h"

namespace rt {

class SpritePainter {
 public:
  // Sprites to paint, after those handed over before.
  void add(const std::vector<SpriteRef>& sprites);
  // From now on the helper thread paints them (false when none could be
  // started: then only paintOneNow() does).
  bool start() { return work_.start(); }
  // Paints the next waiting sprite on this thread; false when none waits.
  bool paintOneNow() { return work_.runOneNow(); }
  // Sprites handed over and not yet painted (or being painted).
  size_t waiting() const { return work_.waiting(); }
  // Returns once every sprite handed over so far is painted.
  void finish() { work_.finish(); }

 private:
  WorkAhead work_;
};

}  // namespace rt
