/*
 * Holds timed input events and applies them in order to an Input record, up to a frame's deadline
 * or all at once. Mouse and touch share one pointer: whichever goes down first owns it until its
 * own release or a cancel, and presses by the other are dropped meanwhile.
 */
#include "runtime/loop/InputQueue.h"

#include <algorithm>

namespace rt {

void InputQueue::setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  windowWidth_ = std::max(1, windowWidth);
  windowHeight_ = std::max(1, windowHeight);
  pixelWidth_ = std::max(1, pixelWidth);
  pixelHeight_ = std::max(1, pixelHeight);
}

Vec2 InputQueue::fromWindow(float x, float y) const {
  float sx = float(pixelWidth_) / float(windowWidth_);
  float sy = float(pixelHeight_) / float(windowHeight_);
  return {x * sx, float(pixelHeight_) - y * sy};
}

Vec2 InputQueue::fromTouch(float nx, float ny) const {
  // Touch positions are fractions of the window with y down: (0.25, 0.25) on 1080x1920 pixels
  // gives (270, 1440).
  return {nx * float(pixelWidth_), (1.0f - ny) * float(pixelHeight_)};
}

void InputQueue::press(Input& input, Vec2 at) {
  input.pointerWentDown = true;
  input.pointerHeld = true;
  input.pointerPosition = at;
  input.pointerDownPosition = at;
}

void InputQueue::release(Input& input, Vec2 at) {
  input.pointerReleased = true;
  input.pointerHeld = false;
  input.pointerPosition = at;
}

void InputQueue::cancelPointer(Input& input) {
  if (input.pointerHeld) release(input, input.pointerPosition);
  fingerDown_ = false;
  mouseDown_ = false;
}

void InputQueue::queue(const InputEvent& e, double time) {
  if (!queued_.empty() && time < queued_.back().time) time = queued_.back().time;
  queued_.push_back({e, time});
}

void InputQueue::applyUntil(double deadline, Input& input) {
  // The deadline is inclusive, and stopping at the first later event is enough because queue()
  // keeps times from decreasing. With FramePacer's deadlines of about 0.0043 s and 0.021 s for
  // frames 1 and 2, an event at 0.010 s waits for frame 2.
  while (!queued_.empty() && queued_.front().time <= deadline) {
    apply(queued_.front().event, input);
    queued_.pop_front();
  }
}

void InputQueue::applyAll(Input& input) {
  // Times are ignored here, but the order of arrival still holds, so a press comes before its
  // release.
  for (const Timed& t : queued_) apply(t.event, input);
  queued_.clear();
}

void InputQueue::apply(const InputEvent& e, Input& input) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::MouseDown:
      if (fingerDown_ || mouseDown_) return;
      mouseDown_ = true;
      press(input, fromWindow(e.x, e.y));
      return;
    case Kind::MouseUp:
      if (!mouseDown_) return;
      mouseDown_ = false;
      release(input, fromWindow(e.x, e.y));
      return;
    case Kind::MouseMove:
      // While a finger owns the pointer the mouse cannot move it; otherwise it moves even with no
      // button down.
      if (fingerDown_) return;
      input.pointerPosition = fromWindow(e.x, e.y);
      return;
    case Kind::FingerDown:
      if (fingerDown_ || mouseDown_) return;  // only the first finger counts
      fingerDown_ = true;
      finger_ = e.finger;
      press(input, fromTouch(e.x, e.y));
      return;
    case Kind::FingerUp:
      // Lifting a second finger must not end the first one's press, hence the id check.
      if (!fingerDown_ || e.finger != finger_) return;
      fingerDown_ = false;
      release(input, fromTouch(e.x, e.y));
      return;
    case Kind::FingerMove:
      if (fingerDown_ && e.finger == finger_) input.pointerPosition = fromTouch(e.x, e.y);
      return;
    case Kind::Back:
      input.backReleased = true;
      return;
  }
}

}  // namespace rt
