// InputMapper: SDL's events as the loop's InputEvents (the SDL backend's
// half of input; InputQueue keeps and applies them).
//
// Mouse events SDL synthesises from touches are ignored, so one touch is one
// press; only the left button is the pointer. Escape and the Android back
// key count as the back key, on release. Events are stamped with SDL's
// millisecond clock; secondsBefore gives an event's age at a turn.
//
// Part of the SDL backend: SDL_Event is only named here, and the SDL header
// stays in the backend's source.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/loop/InputQueue.h"

union SDL_Event;

namespace rt {

class InputMapper : public InputQueue {
 public:
  // The input an SDL event is, if it is any (pointer, touch, back key).
  static std::optional<InputEvent> decode(const SDL_Event& event);
  // Whether decode() takes the event as input.
  static bool isInput(const SDL_Event& event) { return decode(event).has_value(); }
  // Seconds from an event's SDL timestamp to `nowTicks` (SDL_GetTicks() read
  // when the turn began): 0 for an event stamped after it. The millisecond
  // clock wraps after 49 days; the difference does not mind.
  static double secondsBefore(uint32_t nowTicks, const SDL_Event& event);

  // Applies one event at once; returns true when it was input.
  bool handle(const SDL_Event& event, Input& input);
  using InputQueue::queue;
  // Queues an SDL event that is input (others are left out) at `time`.
  void queue(const SDL_Event& event, double time);
};

}  // namespace rt
