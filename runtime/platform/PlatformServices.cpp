/*
 * Builds one World's platform services from the command line options and the preference store. The
 * profile folder is settled first, because the settings, the analytics log and the game services
 * take their file paths from it. The constructor body then applies the options to the finished
 * members, and a bad ad option costs a warning, not the start. The ad network belongs to the
 * World, so its callback into this object is withdrawn on destruction.
 */
#include "runtime/platform/PlatformServices.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {

std::string folderOf(const PrefStore* prefs, const PlatformOptions& options) {
  if (!options.profileFolder.empty()) return options.profileFolder;
  if (prefs) return std::filesystem::path(prefs->path()).parent_path().string();
  return {};
}

// An empty folder must give an empty path: a bare file name would land in the working directory.
std::string inFolder(const std::string& folder, const char* name) {
  return folder.empty() ? std::string() : (std::filesystem::path(folder) / name).string();
}

Settings loadSettings(World& world, const std::string& folder, const PlatformOptions& options) {
  Log& log = world.log();
  // Returns before the step that writes defaults, so a missing file named by the options is not
  // created here.
  if (!options.settingsPath.empty()) return Settings::load(options.settingsPath, log, true);
  std::string path = inFolder(folder, Settings::kFileName);
  if (path.empty()) return Settings{};
  // A first run leaves a documented file for the player or maintainer to edit.
  // An empty file is what an older version left when it was killed while
  // writing it: it is written anew, whole.
  std::error_code ec;
  // If the size cannot be read, is_empty answers false, so the file goes to load() and is not
  // overwritten.
  if (!std::filesystem::exists(path) || std::filesystem::is_empty(path, ec)) {
    Settings::writeDefaultsFile(path, log);
    return Settings{};
  }
  return Settings::load(path, log);
}

}  // namespace

// Members initialise in the header's order, so profileFolder must stay declared before settings,
// analyticsLog and localServices, which use it here.
PlatformServices::PlatformServices(World& w, const PrefStore* prefs, PlatformOptions options)
    : world(w),
      profileFolder(folderOf(prefs, options)),
      settings(loadSettings(w, profileFolder, options)),
      analyticsLog(inFolder(profileFolder, AnalyticsLog::kFileName), w.log()),
      localServices(w, inFolder(profileFolder, LocalGameServices::kFileName)),
      share(w.log()),
      socialNetwork(w),
      ads(w.system<AdNetwork>()) {
  if (profileFolder.empty())
    world.log().warning(
        "platform: no profile folder; scores, achievements and analytics are not kept");
  if (options.offline) network.setOverride(false);
  localServices.setPlayerName(settings.playerName);

  if (auto mode = parseAdMode(options.adsMode)) {
    ads.setMode(*mode);
  } else {
    world.log().warning("platform: unknown ads mode '" + options.adsMode +
                        "' (interactive, finish, skip, fail or none); using interactive");
  }
  if (std::isfinite(options.adSeconds) && options.adSeconds >= 0 &&
      options.adSeconds <= AdNetwork::kMaxVideoSeconds) {
    ads.setVideoSeconds(options.adSeconds);
  } else {
    world.log().warning("platform: ad length " + std::to_string(options.adSeconds) +
                        " s is out of range (0 to 600); using " +
                        std::to_string(int(AdNetwork::kDefaultVideoSeconds)) + " s");
  }
  ads.setReachability([this] { return network.isReachable(); });
  ads.addVideoPlacement(settings.videoPlacement);
}

PlatformServices::~PlatformServices() {
  // The network lives on with the World; it must not ask our reachability.
  ads.setReachability({});
}

}  // namespace rt
