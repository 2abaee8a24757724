/*
 * Keeps unspent real time in accumulated_: advance() adds to it and takes whole frames out, and
 * the fraction stays for the next call.
 */
#include "runtime/loop/FramePacer.h"

#include <cmath>

namespace rt {

int FramePacer::advance(double realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
  double frames = realSeconds / kFrameSeconds;
  double whole = std::round(frames);
  // 0.0169 s rounds to 1 frame and is 0.23 ms off, so it becomes exactly 1/60 s.
  if (whole >= 1 && std::fabs(realSeconds - whole * kFrameSeconds) <= kSnapSeconds)
    realSeconds = whole * kFrameSeconds;
  accumulated_ += realSeconds;

  // A tiny tolerance keeps sums of snapped intervals from falling short by
  // rounding error.
  int64_t due = int64_t(std::floor(accumulated_ / kFrameSeconds + 1e-9));
  if (due > kMaxCatchUpFrames) {
    // With 10 frames due, 6 are dropped and the leftover fraction goes too.
    dropped_ += due - kMaxCatchUpFrames;
    due = kMaxCatchUpFrames;
    accumulated_ = double(due) * kFrameSeconds;
  }
  accumulated_ -= double(due) * kFrameSeconds;
  if (accumulated_ < 0) accumulated_ = 0;
  return int(due);
}

double FramePacer::secondsUntilNextFrame() const {
  double left = kFrameSeconds - accumulated_;
  return left > 0 ? left : 0;
}

}  // namespace rt
