/*
 * Points the game's Platform at the services held alongside it, so this object must outlive every
 * use of that Platform.
 */
#include "game/core/platform_services.h"

#include <utility>

#include "runtime/platform/PrefStore.h"

namespace game {

PlatformServices::PlatformServices(rt::World& w, rt::PrefStore* store,
                                   PlatformOptions options)
    : rt::PlatformServices(w, store, std::move(options)) {
  // A null store is accepted here; prefs() asserts on it later.
  platform.prefs = store;
  platform.clock = &clock;
  platform.vibrator = &rumble;
  platform.reachability = &network;
  platform.analytics = &analyticsLog;
  platform.gameServices = &localServices;
  platform.social = &socialNetwork;
  platform.sharer = &share;
  platform.ads = &ads;
  platform.videoAds = &ads;
  platform.settings = &settings;
}

}  // namespace game
