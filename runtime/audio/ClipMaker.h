// ClipMaker: makes deferred clips ahead of their first use on a helper
// thread, in the order they were handed over, so that the frame that first
// plays a clip finds its samples ready instead of synthesising them.
//
// Where no thread can be started (a platform without threads), the clips
// wait for makeOneNow(), which a main loop calls in its idle time between
// frames. Clips already made, or handed over twice, are skipped.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_set>

#include "runtime/audio/AudioClip.h"

namespace rt {

class ClipMaker {
 public:
  ClipMaker() = default;
  ~ClipMaker();
  ClipMaker(const ClipMaker&) = delete;
  ClipMaker& operator=(const ClipMaker&) = delete;

  // Clips to make, after those handed over before.
  void add(std::span<const ClipPtr> clips);
  // From now on the helper thread makes them (false when none could be
  // started: then only makeOneNow() does).
  bool start();

  // Makes the next waiting clip on this thread; false when none waits.
  bool makeOneNow();
  // Clips handed over and not yet made.
  size_t waiting() const;
  // Returns once every clip handed over so far is made (the helper's, or
  // made here when there is no helper).
  void finish();

 private:
  void run();
  ClipPtr next();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ClipPtr> queue_;
  std::unordered_set<const AudioClip*> seen_;  // queued or being made
  size_t making_ = 0;  // taken from the queue, not made yet
  bool started_ = false;
  bool stopping_ = false;
  std::thread helper_;
};

}  // namespace rt
