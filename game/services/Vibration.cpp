/*
 * Passes a vibration length to the device, if the switch is on and a vibrator exists.
 */
#include "game/services/Vibration.h"

#include "game/core/play_events.h"
#include "game/core/services.h"

namespace game {

void Vibration::Vibrate(rt::World& world, int64_t milliseconds) {
  if (!ask(playEvents(world).vibrateOn, false)) return;
  if (Vibrator* v = platform(world).vibrator) v->vibrate(milliseconds);
}

}  // namespace game
