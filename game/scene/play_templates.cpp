/*
 * Registers the ring, ball and interface templates in one call.
 */
#include "game/scene/play_templates.h"

namespace game {

void registerPlayTemplates(rt::World& world) {
  registerRingTemplates(world);
  registerBallTemplates(world);
  registerUiTemplates(world);
}

}  // namespace game
