/*
 * Looks up the Platform provided to a World and, through it, the preference store; both must be
 * set before these calls.
 */
#include "game/core/services.h"

#include <cassert>

#include "runtime/scene/World.h"

namespace game {

Platform& platform(rt::World& world) {
  Platform* p = world.service<Platform>();
  assert(p && "the app or the test must provide a game::Platform to the World");
  return *p;
}

rt::Preferences& prefs(rt::World& world) {
  Platform& p = platform(world);
  assert(p.prefs && "the Platform has no preference store");
  return *p.prefs;
}

}  // namespace game
