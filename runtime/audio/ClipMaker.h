// ClipMaker: makes deferred clips ahead of their first use on a helper
// thread, in the order they were handed over, so that the frame that first
// plays a clip finds its samples ready instead of synthesising them.
//
// Where no thread can be started (a platform without threads), the clips
// wait for makeOneNow(), which a main loop calls in its idle time between
// frames. Clips already made, or handed over twice, are skipped.
#pragma once

#include <span>

#include "runtime/audio/AudioClip.h"
#include "runtime/scene/WorkAhead.h"

namespace rt {

class ClipMaker {
 public:
  // Clips to make, after those handed over before.
  void add(std::span<const ClipPtr> clips);
  // From now on the helper thread makes them (false when none could be
  // started: then only makeOneNow() does).
  bool start() { return work_.start(); }

  // Makes the next waiting clip on this thread; false when none waits.
  bool makeOneNow() { return work_.runOneNow(); }
  // Clips handed over and not yet made.
  size_t waiting() const { return work_.waiting(); }
  // Returns once every clip handed over so far is made (the helper's, or
  // made here when there is no helper).
  void finish() { work_.finish(); }

 private:
  WorkAhead work_;
};

}  // namespace rt
