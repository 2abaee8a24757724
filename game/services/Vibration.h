// Vibration: drives the device vibrator, only while the player's vibration
// switch (UIManager::isVibrate) is on.
#pragma once

#include <cstdint>

namespace rt {
class World;
}

namespace game {

class Vibration {
 public:
  static void Vibrate(rt::World& world, int64_t milliseconds);
};

}  // namespace game
