/*
 * Passes a vibration length to the platform's vibrator, if the switch is on and a vibrator exists.
 */
#include "game/services/Vibration.h"

#include "game/core/services.h"
#include "game/flow/UIManager.h"

namespace game {

void Vibration::Vibrate(rt::World& world, int64_t milliseconds) {
  if (!UIManager::isVibrate) return;
  if (Vibrator* v = platform(world).vibrator) v->vibrate(milliseconds);
}

}  // namespace game
