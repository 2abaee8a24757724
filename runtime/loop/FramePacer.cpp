#include "runtime/loop/FramePacer.h"

#include <cmath>

namespace rt {

namespace {
// Frame k is due when the schedule's clock reaches k - kPhase frames.
constexpr double kPhase = 0.5;
// Keeps sums of frame lengths from falling short of a due time by rounding.
constexpr double kEpsilon = 1e-9;

double dueTimeOf(int64_t k) { return (double(k) - kPhase) * FramePacer::kFrameSeconds; }
}  // namespace

double FramePacer::inputDeadlineOf(int64_t k) { return dueTimeOf(k) - kAheadSeconds; }

int FramePacer::advance(double realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
  now_ += realSeconds;
  double whole = std::round(realSeconds / kFrameSeconds);
  bool snapped = whole >= 1 && std::fabs(realSeconds - whole * kFrameSeconds) <= kSnapSeconds;
  schedule_ += snapped ? whole * kFrameSeconds : realSeconds;
  // Back into the band by a whole frame, so that jitter cannot take it out
  // again on the next turn.
  while (schedule_ - now_ > kAheadSeconds) schedule_ -= kFrameSeconds;
  while (schedule_ - now_ < -kFrameSeconds) schedule_ += kFrameSeconds;

  int64_t due = int64_t(std::floor(schedule_ / kFrameSeconds + kPhase + kEpsilon));
  int64_t n = due > slots_ ? due - slots_ : 0;
  if (n > kMaxCatchUpFrames) {
    dropped_ += n - kMaxCatchUpFrames;
    slots_ += n - kMaxCatchUpFrames;
    n = kMaxCatchUpFrames;
  }
  turnFirst_ = slots_ + 1;
  slots_ += n;
  return int(n);
}

double FramePacer::secondsUntilNextFrame() const {
  double left = dueTimeOf(slots_ + 1) - schedule_;
  return left > 0 ? left : 0;
}

double FramePacer::frameInputDeadline(int i) const { return inputDeadlineOf(turnFirst_ + i); }

void FramePacer::reset() {
  now_ = 0;
  schedule_ = 0;
  slots_ = 0;
  turnFirst_ = 1;
}

}  // namespace rt
