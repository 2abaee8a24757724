// Vibration in the browser: the phone's vibrator through navigator.vibrate,
// where the browser has it (desktop browsers and some phones do not, and a
// page may vibrate only once the player has touched it). Without it nothing
// happens, and nothing fails.
#include <emscripten.h>

#include <algorithm>

#include "runtime/platform/Rumble.h"

namespace rt {

namespace {

// clang-format off
EM_JS(int, browserVibrate, (int milliseconds), {
  if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
  try {
    return navigator.vibrate(milliseconds) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on

}  // namespace

Rumble::~Rumble() = default;

// The browser's vibrator needs no opening.
bool Rumble::openDevices() {
  started_ = true;
  return true;
}

void Rumble::closeAll() {}

int Rumble::vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return 0;
  return browserVibrate(int(std::min(milliseconds, kMaxMilliseconds)));
}

}  // namespace rt
