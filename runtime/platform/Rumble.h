// Rumble: the vibrator. On the desktop (rumble_sdl.cpp) a rumble on every
// attached game controller that supports one (SDL game controller rumble, or a
// haptic rumble on other joysticks); controllers are opened when first needed
// and closed when they go away. In the browser (rumble_browser.cpp) the phone's
// vibrator through navigator.vibrate. Without such a device it does nothing,
// and it never fails.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/platform/services.h"

namespace rt {

class Rumble final : public Vibrator {
 public:
  // Longest rumble asked of a device; a longer request is cut to this.
  static constexpr int64_t kMaxMilliseconds = 5000;

  Rumble() = default;
  ~Rumble() override;
  Rumble(const Rumble&) = delete;
  Rumble& operator=(const Rumble&) = delete;

  // Starts SDL's controller and haptic subsystems (the windowed game does this;
  // headless runs leave them off). False when SDL could not start them.
  bool openDevices();

  // Rumbles for `milliseconds` (clamped to 0 .. kMaxMilliseconds); returns how
  // many devices took it.
  int vibrate(int64_t milliseconds) override;

 private:
  void closeAll();
  struct Device {
    int32_t instance = -1;
    void* controller = nullptr;  // SDL_GameController
    void* haptic = nullptr;      // SDL_Haptic, for joysticks without controller rumble
    void* joystick = nullptr;    // SDL_Joystick opened for the haptic
  };
  std::vector<Device> devices_;
  bool started_ = false;
};

}  // namespace rt
