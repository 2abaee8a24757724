// FramePacer: turns real elapsed time into whole 60 Hz game frames, so the
// game runs at the same rate whatever the display does, and tells until when
// each frame's input reaches, so a tap goes to the frame of its time.
//
// The game's frames follow a schedule: frame k falls due when the schedule's
// clock reaches k - 1/2 frames (the half frame puts a vsync'd display's turns
// between two due times, as far as can be from both). The schedule's clock
// moves with real time, but a turn whose interval is within kSnapSeconds of
// a whole number of frames (a vsync'd display near 60 Hz or 30 Hz, whose
// intervals jitter) moves it by exactly that many frames, so such a display
// gets exactly one frame (or two) a turn and never a stutter from jitter.
// The schedule's clock is kept between one frame behind real time and
// kAheadSeconds ahead of it: where it leaves that band (a display a little
// slower or faster than 60 Hz), one turn runs a frame more or less and puts it
// back a whole frame inside, so it stays put for a long while again (1000
// turns at 59.94 Hz) instead of wavering. Game time thus keeps to real time
// within a frame over a minute as over an hour. (At 50 or 75 Hz the same
// makes the usual pattern: four turns of one frame and one of two, or none.)
//
// Input: a frame never runs more than kAheadSeconds before real time reaches
// its due time, so every event up to its input deadline (its due time less
// kAheadSeconds; frameInputDeadline) is known when it runs. An event goes to
// the first frame whose deadline it does not pass, whatever the display.
//
// After a hitch (a debugger stop, a slow disk) at most kMaxCatchUpFrames run
// and the rest are dropped (counted, never run), so the game slows down
// instead of racing through a burst; the schedule keeps its place.
#pragma once

#include <cstdint>

namespace rt {

class FramePacer {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  static constexpr double kSnapSeconds = 0.004;
  static constexpr double kAheadSeconds = 0.004;
  static constexpr int kMaxCatchUpFrames = 4;

  // Adds `realSeconds` (negative or not finite counts as 0) and returns the
  // number of game frames to run now.
  int advance(double realSeconds);
  // Real seconds until the next frame is due (0 when one is due now).
  double secondsUntilNextFrame() const;
  // Real seconds advanced since the schedule began: the clock on which
  // input deadlines are given.
  double now() const { return now_; }
  // The input deadline of the `i`-th frame of the last advance (0 .. its
  // count - 1): the events up to then, not yet given to an earlier frame,
  // are that frame's input.
  double frameInputDeadline(int i) const;
  // The input deadline of frame `k` of the schedule (k >= 1).
  static double inputDeadlineOf(int64_t k);
  // Starts a new schedule at the next advance (after the window comes back
  // from being minimised, nothing is owed).
  void reset();

  // Frames given up to the catch-up cap so far.
  int64_t droppedFrames() const { return dropped_; }

 private:
  double now_ = 0;         // real seconds since the schedule began
  double schedule_ = 0;    // the schedule's clock
  int64_t slots_ = 0;      // frames of the schedule run or dropped
  int64_t turnFirst_ = 1;  // the last advance's first frame
  int64_t dropped_ = 0;
};

}  // namespace rt
