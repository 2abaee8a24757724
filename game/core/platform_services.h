// The runtime's services of one World with the machine's clock, gathered as
// the game's Platform: what the app (and the tests that run the app's
// services) give the World: world.provide<game::Platform>(&services.platform).
#pragma once

#include "game/core/services.h"
#include "game/core/wall_clock.h"
#include "runtime/platform/PlatformServices.h"

namespace rt {
class PrefStore;
class World;
}  // namespace rt

namespace game {

using rt::PlatformOptions;

struct PlatformServices : rt::PlatformServices {
  // `store` (may be null) is the game's preference store, and names the
  // profile folder unless the options do.
  PlatformServices(rt::World& world, rt::PrefStore* store, PlatformOptions options = {});
  SystemClock clock;
  Platform platform;
};

}  // namespace game
