/*
 * Rumbles attached game controllers and haptic joysticks through SDL. The device list is brought
 * up to date inside each vibrate call, not by events: detached entries are closed, new arrivals
 * opened, then the rumble goes to what is left. An entry holds either a controller or a joystick
 * with its haptic, and this list owns those handles until they are closed here.
 */
#include "runtime/platform/Rumble.h"

#include <SDL.h>

#include <algorithm>

namespace rt {

namespace {
// Motor strengths on a 0 to 0xFFFF scale, not hertz: 0xC000 is three quarters of full.
constexpr Uint16 kLowFrequency = 0xC000;
constexpr Uint16 kHighFrequency = 0xFFFF;
constexpr float kHapticStrength = 0.75f;
}  // namespace

Rumble::~Rumble() {
  // Handles must be closed while their subsystems are still up.
  closeAll();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

bool Rumble::openDevices() {
  if (started_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  // Haptics are a bonus for plain joysticks; controllers rumble without them.
  SDL_InitSubSystem(SDL_INIT_HAPTIC);
  started_ = true;
  return true;
}

void Rumble::closeAll() {
  for (auto& d : devices_) {
    // The haptic was opened from the joystick, so it goes first.
    if (d.haptic) SDL_HapticClose(static_cast<SDL_Haptic*>(d.haptic));
    if (d.joystick) SDL_JoystickClose(static_cast<SDL_Joystick*>(d.joystick));
    if (d.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(d.controller));
  }
  devices_.clear();
}

int Rumble::vibrate(int64_t milliseconds) {
  if (milliseconds <= 0) return 0;
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return 0;  // no device can be there
  // Capped while still 64 bits wide, so a huge duration cannot wrap in the cast.
  Uint32 ms = Uint32(std::min(milliseconds, kMaxMilliseconds));

  // Drop devices that went away, then open the ones that arrived.
  std::erase_if(devices_, [](Device& d) {
    bool attached = d.controller
                        ? SDL_GameControllerGetAttached(static_cast<SDL_GameController*>(d.controller))
                        : SDL_JoystickGetAttached(static_cast<SDL_Joystick*>(d.joystick));
    if (attached) return false;
    if (d.haptic) SDL_HapticClose(static_cast<SDL_Haptic*>(d.haptic));
    if (d.joystick) SDL_JoystickClose(static_cast<SDL_Joystick*>(d.joystick));
    if (d.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(d.controller));
    return true;
  });
  bool haptics = SDL_WasInit(SDL_INIT_HAPTIC) != 0;
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    // Matched by instance id, since the index i shifts as devices come and go.
    if (std::any_of(devices_.begin(), devices_.end(), [id](auto& d) { return d.instance == id; }))
      continue;
    Device d;
    d.instance = id;
    if (SDL_IsGameController(i) && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
      d.controller = SDL_GameControllerOpen(i);
    } else if (haptics) {
      SDL_Joystick* joystick = SDL_JoystickOpen(i);
      // SDL answers -1 on error, so only 1 counts as haptic.
      if (joystick && SDL_JoystickIsHaptic(joystick) == 1) {
        SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
        if (haptic && SDL_HapticRumbleInit(haptic) == 0) {
          d.joystick = joystick;
          d.haptic = haptic;
        } else {
          if (haptic) SDL_HapticClose(haptic);
          SDL_JoystickClose(joystick);
        }
      } else if (joystick) {
        SDL_JoystickClose(joystick);
      }
    }
    // A device that failed to open is not kept, so the next call tries it again.
    if (d.controller || d.haptic) devices_.push_back(d);
  }

  int took = 0;
  for (auto& d : devices_) {
    if (d.controller) {
      auto* c = static_cast<SDL_GameController*>(d.controller);
      if (SDL_GameControllerRumble(c, kLowFrequency, kHighFrequency, ms) == 0) ++took;
    } else if (d.haptic) {
      if (SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(d.haptic), kHapticStrength, ms) == 0) ++took;
    }
  }
  return took;
}

}  // namespace rt
