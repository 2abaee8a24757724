// InputMapper: SDL events to the World's Input.
//
// The primary pointer is the first finger down, or the left mouse button
// (mouse events SDL synthesises from touches are ignored, so one touch is one
// press). Positions are window pixels (the drawable's pixels on high-DPI
// screens) with the origin at the bottom left. Escape and the Android back
// key count as the back key, on release.
//
// Edges (went down, released) stay set until World::frame() has consumed
// them, so a tap that lands between two game frames is never lost, and a
// press and release within one frame are both seen.
//
// Timed input: the window's loop queues each input event with the time it
// happened (SDL stamps events with its millisecond clock) and, before each
// game frame, applies the events up to that frame's input deadline (see
// FramePacer), so a tap reaches the game frame of its time, not the first
// frame of the display frame in which it was read.
#pragma once

#include <SDL2/SDL.h>

#include <deque>

#include "runtime/scene/Input.h"

namespace rt {

class InputMapper {
 public:
  // Window size in SDL's coordinates and the drawable's size in pixels (they
  // differ on high-DPI screens).
  void setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  // Applies one event; returns true when it was input.
  bool handle(const SDL_Event& event, Input& input);

  // Whether handle() would take the event as input (pointer, touch, back key).
  static bool isInput(const SDL_Event& event);
  // Seconds from an event's SDL timestamp to `nowTicks` (SDL_GetTicks() read
  // when the turn began): 0 for an event stamped after it. The millisecond
  // clock wraps after 49 days; the difference does not mind.
  static double secondsBefore(Uint32 nowTicks, const SDL_Event& event);
  // Queues an input event that happened at `time` (any clock; the same as
  // applyUntil's). Times never go back: an event queued with an earlier
  // time than the one before it counts as at that one's time.
  void queue(const SDL_Event& event, double time);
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
    SDL_Event event;
    double time;
  };
  std::deque<Timed> queued_;

  int windowWidth_ = 1, windowHeight_ = 1;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  bool mouseDown_ = false;
};

}  // namespace rt
