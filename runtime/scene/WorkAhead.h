// WorkAhead: runs jobs ahead of the frame that needs their result, on a
// helper thread, in the order they were handed over (clips synthesised before
// they first play, sprites painted before they first show).
//
// Where no thread can be started (a platform without threads), the jobs wait
// for runOneNow(), which a main loop calls in its idle time between frames.
// A job handed over again while it waits or runs (the same key) is skipped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace rt {

class WorkAhead {
 public:
  WorkAhead() = default;
  ~WorkAhead();
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // A job to run after those handed over before; `key` names what it makes.
  // Call notify() after a batch of adds so a waiting helper wakes.
  void add(uint64_t key, std::function<void()> job);
  void notify() { changed_.notify_all(); }
  // From now on the helper thread runs them (false when none could be
  // started: then only runOneNow() does).
  bool start();
  // Runs the next waiting job on this thread; false when none waits.
  bool runOneNow();
  // Jobs handed over and not yet finished.
  size_t waiting() const;
  // Returns once every job handed over so far has run (the helper's, or run
  // here when there is no helper).
  void finish();

 private:
  struct Job {
    uint64_t key;
    std::function<void()> run;
  };
  void runHelper();
  bool takeNext(Job& job);  // with the lock held
  void done(uint64_t key);  // with the lock held

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::unordered_set<uint64_t> seen_;  // keys queued or running
  size_t running_ = 0;                 // taken from the queue, not finished
  bool started_ = false;
  bool stopping_ = false;
  std::thread helper_;
};

}  // namespace rt
