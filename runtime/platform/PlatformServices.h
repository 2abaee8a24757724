// PlatformServices: every simulated platform service of one World, built the
// way the application builds them, each an implementation of its interface in
// services.h.
//
// Files: settings.ini (written with the documented defaults when missing and
// no other file is named), services.db and analytics.log, all in the profile
// folder; without a profile folder the game services run from memory and
// analytics keeps no file. The World must outlive it (declare the World first).
#pragma once

#include <string>

#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/AnalyticsLog.h"
#include "runtime/platform/LocalGameServices.h"
#include "runtime/platform/Reachability.h"
#include "runtime/platform/Rumble.h"
#include "runtime/platform/Settings.h"
#include "runtime/platform/Share.h"
#include "runtime/platform/SocialNetwork.h"

namespace rt {

class PrefStore;
class World;

// What the command line says about the platform.
struct PlatformOptions {
  std::string adsMode = "interactive";  // interactive, finish, skip, fail or none
  float adSeconds = AdNetwork::kDefaultVideoSeconds;
  bool offline = false;
  std::string settingsPath;   // empty: settings.ini in the profile folder
  std::string profileFolder;  // empty: the folder of the preference store's database
};

struct PlatformServices {
  // `prefs` (may be null) only names the profile folder when the options do not.
  PlatformServices(World& world, const PrefStore* prefs, PlatformOptions options = {});
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  World& world;
  std::string profileFolder;
  Settings settings;
  Reachability network;
  Rumble rumble;
  AnalyticsLog analyticsLog;
  LocalGameServices localServices;
  Share share;
  SocialNetwork socialNetwork;
  AdNetwork& ads;  // the World's own (world.system<AdNetwork>())
};

}  // namespace rt
