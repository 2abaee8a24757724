// FramePacer: turns real elapsed time into whole 60 Hz game frames, so the
// game runs at the same rate whatever the display does.
//
// Real time is accumulated and every whole frame in it is run. An interval
// within kSnapSeconds of a whole number of frames counts as exactly that many
// (a 60 Hz display's vsync intervals jitter around 16.7 ms; without snapping
// that jitter would alternate 0 and 2 frames). After a hitch (a debugger
// stop, a slow disk) at most kMaxCatchUpFrames run and the rest of the time
// is dropped, so the game slows down instead of racing through a burst.
#pragma once

#include <cstdint>

namespace rt {

class FramePacer {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  static constexpr double kSnapSeconds = 0.0005;
  static constexpr int kMaxCatchUpFrames = 4;

  // Adds `realSeconds` (negative or not finite counts as 0) and returns the
  // number of game frames to run now.
  int advance(double realSeconds);
  // Real seconds until the next frame is due (0 when one is due now).
  double secondsUntilNextFrame() const;
  // Forgets the time accumulated so far (after the window comes back from
  // being minimised, nothing is owed).
  void reset() { accumulated_ = 0; }

  double accumulated() const { return accumulated_; }
  // Frames given up to the catch-up cap so far.
  int64_t droppedFrames() const { return dropped_; }

 private:
  double accumulated_ = 0;
  int64_t dropped_ = 0;
};

}  // namespace rt
