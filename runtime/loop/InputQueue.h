// InputQueue: a platform's input events, kept with the time they happened,
// turned into the World's Input in the game frame of that time.
//
// The primary pointer is the first finger down, or the left mouse button.
// Positions are window pixels (the drawable's pixels on high-DPI screens)
// with the origin at the bottom left. The back key counts on release.
//
// Edges (went down, released) stay set until World::frame() has consumed
// them, so a tap that lands between two game frames is never lost, and a
// press and release within one frame are both seen.
//
// Timed input: the frame driver queues each event with the time it happened
// and, before each game frame, applies the events up to that frame's input
// deadline (see FramePacer), so a tap reaches the game frame of its time, not
// the first frame of the display frame in which it was read.
//
// No platform is known here: each loop backend decodes its own events into
// InputEvent (the SDL backend: InputMapper).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "runtime/scene/Input.h"

namespace rt {

struct InputEvent {
  enum class Kind : uint8_t { MouseDown, MouseUp, MouseMove, FingerDown, FingerUp, FingerMove, Back };
  Kind kind = Kind::MouseMove;
  // Mouse: window coordinates from the top left. Finger: fractions of the
  // window (0 .. 1) from its top left.
  float x = 0, y = 0;
  int64_t finger = 0;  // which finger, for the finger kinds
};

class InputQueue {
 public:
  // Window size in the platform's coordinates and the drawable's size in
  // pixels (they differ on high-DPI screens).
  void setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  // Applies one event at once.
  void apply(const InputEvent& event, Input& input);
  // Queues an event that happened at `time` (any clock; the same as
  // applyUntil's). Times never go back: an event queued with an earlier
  // time than the one before it counts as at that one's time.
  void queue(const InputEvent& event, double time);
  // Applies the queued events of time at or before `deadline`, in order.
  void applyUntil(double deadline, Input& input);
  // Applies every queued event (the first frame, a pause).
  void applyAll(Input& input);
  size_t queuedCount() const { return queued_.size(); }
  // The pointer is let go without a release (focus lost mid-press): counts as
  // a release, so nothing stays held.
  void cancelPointer(Input& input);

 private:
  Vec2 fromWindow(float x, float y) const;
  Vec2 fromTouch(float nx, float ny) const;
  void press(Input& input, Vec2 at);
  void release(Input& input, Vec2 at);

  struct Timed {
    InputEvent event;
    double time;
  };
  std::deque<Timed> queued_;

  int windowWidth_ = 1, windowHeight_ = 1;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  bool fingerDown_ = false;
  int64_t finger_ = 0;
  bool mouseDown_ = false;
};

}  // namespace rt
