/*
 * Turns SDL events into changes of an Input record, either at once or through a queue ordered by
 * time. Queued events pass through the same handler as direct ones when a deadline reaches them.
 * The handler keeps one pointer, owned by the left mouse button or by one finger, and the flags
 * for that carry over between calls. Positions depend on the last window size set, so the size
 * must be current when an event is applied, not when it is queued.
 */
#include "runtime/loop/InputMapper.h"

#include <algorithm>

namespace rt {

void InputMapper::setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  // At least 1, so a window reported as 0 wide cannot cause a division by zero in fromWindow.
  windowWidth_ = std::max(1, windowWidth);
  windowHeight_ = std::max(1, windowHeight);
  pixelWidth_ = std::max(1, pixelWidth);
  pixelHeight_ = std::max(1, pixelHeight);
}

// Scales to pixels and flips y to count from the bottom: with a 540x960 window on 1080x1920
// pixels, (100, 240) becomes (200, 1440).
Vec2 InputMapper::fromWindow(float x, float y) const {
  float sx = float(pixelWidth_) / float(windowWidth_);
  float sy = float(pixelHeight_) / float(windowHeight_);
  return {x * sx, float(pixelHeight_) - y * sy};
}

Vec2 InputMapper::fromTouch(float nx, float ny) const {
  return {nx * float(pixelWidth_), (1.0f - ny) * float(pixelHeight_)};
}

void InputMapper::press(Input& input, Vec2 at) {
  // Nothing here clears pointerWentDown or pointerReleased, so a tap that starts and ends before
  // one deadline leaves both set, with pointerHeld false.
  input.pointerWentDown = true;
  input.pointerHeld = true;
  input.pointerPosition = at;
  input.pointerDownPosition = at;
}

void InputMapper::release(Input& input, Vec2 at) {
  input.pointerReleased = true;
  input.pointerHeld = false;
  input.pointerPosition = at;
}

// Ends a held press where the pointer last was. With both flags cleared, the real button or finger
// release that comes later is ignored.
void InputMapper::cancelPointer(Input& input) {
  if (input.pointerHeld) release(input, input.pointerPosition);
  fingerDown_ = false;
  mouseDown_ = false;
}

bool InputMapper::isInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return true;
    case SDL_KEYUP:
      return e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK;
    default:
      return false;
  }
}

double InputMapper::secondsBefore(Uint32 nowTicks, const SDL_Event& e) {
  // Unsigned arithmetic goes across the wrap; a stamp just after `nowTicks`
  // comes out huge and counts as none.
  Uint32 ms = nowTicks - e.common.timestamp;
  // At tick 5, a stamp of 0xFFFFFFFB gives 10 ms, while a stamp 3 ms ahead gives 0xFFFFFFFD and so
  // 0.
  if (ms > 0x80000000u) return 0;
  return double(ms) / 1000.0;
}

void InputMapper::queue(const SDL_Event& e, double time) {
  // A late stamp is raised to the last one queued (1.9 after 2.0 becomes 2.0), which keeps times
  // in order for applyUntil.
  if (!queued_.empty() && time < queued_.back().time) time = queued_.back().time;
  queued_.push_back({e, time});
}

void InputMapper::applyUntil(double deadline, Input& input) {
  while (!queued_.empty() && queued_.front().time <= deadline) {
    handle(queued_.front().event, input);
    queued_.pop_front();
  }
}

void InputMapper::applyAll(Input& input) {
  for (const Timed& t : queued_) handle(t.event, input);
  queued_.clear();
}

bool InputMapper::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (fingerDown_ || mouseDown_) return true;
      mouseDown_ = true;
      press(input, fromWindow(float(e.button.x), float(e.button.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      // A release without a press taken here still counts as input but changes nothing.
      if (!mouseDown_) return true;
      mouseDown_ = false;
      release(input, fromWindow(float(e.button.x), float(e.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) return false;
      input.pointerPosition = fromWindow(float(e.motion.x), float(e.motion.y));
      return true;
    case SDL_FINGERDOWN:
      if (fingerDown_ || mouseDown_) return true;  // only the first finger counts
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      press(input, fromTouch(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERUP:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) return true;
      fingerDown_ = false;
      release(input, fromTouch(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      if (fingerDown_ && e.tfinger.fingerId == finger_)
        input.pointerPosition = fromTouch(e.tfinger.x, e.tfinger.y);
      return true;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        input.backReleased = true;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace rt
