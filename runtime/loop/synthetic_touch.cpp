#include "runtime/loop/synthetic_touch.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace rt {

namespace {

// The made-up device and its one finger: neither SDL's mouse-as-touch
// device nor any real screen's (SDL numbers those from 0 upwards).
constexpr SDL_TouchID kDevice = 0x52494E47;  // "RING"
constexpr SDL_FingerID kFinger = 1;

}  // namespace

bool pushTouch(Vec2 at, bool down, const Screen& screen, std::string* error) {
  float w = float(std::max(1, screen.width)), h = float(std::max(1, screen.height));
  SDL_Event e{};
  e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
  e.tfinger.touchId = kDevice;
  e.tfinger.fingerId = kFinger;
  // Touch coordinates are fractions of the window from its top left.
  e.tfinger.x = std::clamp(at.x / w, 0.0f, 1.0f);
  e.tfinger.y = std::clamp(1.0f - at.y / h, 0.0f, 1.0f);
  e.tfinger.pressure = down ? 1.0f : 0.0f;
  if (SDL_PushEvent(&e) == 1) return true;
  if (error) *error = std::string("the window's event queue refused a touch: ") + SDL_GetError();
  return false;
}

}  // namespace rt
