/*
 * Joins the game's service interfaces to the runtime's systems. The adapters forward calls and
 * translate callbacks and enums between the two sides, while PlatformServices builds the settings,
 * stores and adapters and publishes them as pointers in one platform struct. The primary ads and
 * the video ads share a single ad network, which belongs to the World and outlives these objects,
 * so whatever is hooked into it must be unhooked on destruction.
 */
#include "game/services/platform_adapters.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

// Takes the events by value so that each callback can be moved across; one left empty by the game
// stays empty.
rt::AdUnitEvents toRuntime(AdEvents e) {
  rt::AdUnitEvents out;
  out.loaded = std::move(e.loaded);
  out.opened = std::move(e.opened);
  out.started = std::move(e.started);
  out.rewarded = std::move(e.rewarded);
  out.closed = std::move(e.closed);
  out.leftApplication = std::move(e.leftApplication);
  out.failedToLoad = std::move(e.failedToLoad);
  return out;
}

ShowResult toGame(rt::VideoOutcome outcome) {
  switch (outcome) {
    case rt::VideoOutcome::Finished:
      return ShowResult::Finished;
    case rt::VideoOutcome::Skipped:
      return ShowResult::Skipped;
    case rt::VideoOutcome::Failed:
      return ShowResult::Failed;
  }
  // Reached only by a value outside the enum. It counts as Failed, so an unknown outcome is never
  // taken for a finished video.
  return ShowResult::Failed;
}

std::string folderOf(rt::PrefStore* prefs, const PlatformOptions& options) {
  // An explicit folder wins over the one that holds the preferences file: with preferences at
  // save/prefs.dat and no option, the result is save. Without either it is empty, which means
  // nothing is kept on disk.
  if (!options.profileFolder.empty()) return options.profileFolder;
  if (prefs) return std::filesystem::path(prefs->path()).parent_path().string();
  return {};
}

std::string inFolder(const std::string& folder, const char* name) {
  // An empty folder must give an empty path. Joining it to the name would give the bare file name,
  // which points into the working directory.
  return folder.empty() ? std::string() : (std::filesystem::path(folder) / name).string();
}

rt::Settings loadSettings(rt::World& world, const std::string& folder,
                          const PlatformOptions& options) {
  rt::Log& log = world.log();
  // A path named in the options is loaded as it is; no default file is written for it.
  if (!options.settingsPath.empty()) return rt::Settings::load(options.settingsPath, log, true);
  std::string path = inFolder(folder, rt::Settings::kFileName);
  if (path.empty()) return rt::Settings{};
  // A first run leaves a documented file for the player or maintainer to edit.
  // An empty file is what an older version left when it was killed while
  // writing it: it is written anew, whole.
  std::error_code ec;
  // The error code form of is_empty does not throw; if the size cannot be read it returns false
  // and the file goes to the normal load.
  if (!std::filesystem::exists(path) || std::filesystem::is_empty(path, ec)) {
    rt::Settings::writeDefaultsFile(path, log);
    return rt::Settings{};
  }
  return rt::Settings::load(path, log);
}

}  // namespace

// ---------------------------------------------------------------- primary ads

void PrimaryAdsAdapter::initialize(std::function<void()> done) { ads_.initialize(std::move(done)); }

PrimaryAdSdk::Handle PrimaryAdsAdapter::createBanner(std::string_view unitId, int width,
                                                     int height, AdPosition where,
                                                     AdEvents events) {
  // Any position other than Top ends up at the bottom edge.
  rt::BannerEdge edge = where == AdPosition::Top ? rt::BannerEdge::Top : rt::BannerEdge::Bottom;
  return ads_.createBanner(std::string(unitId), width, height, edge, toRuntime(std::move(events)));
}

// The request is dropped here and in the other load calls, since the network's load functions take
// none; its keywords and extras have no effect.
void PrimaryAdsAdapter::loadBanner(Handle banner, const AdRequest&) { ads_.loadBanner(banner); }
void PrimaryAdsAdapter::showBanner(Handle banner) { ads_.showBanner(banner); }
void PrimaryAdsAdapter::hideBanner(Handle banner) { ads_.hideBanner(banner); }
void PrimaryAdsAdapter::destroyBanner(Handle banner) { ads_.destroyBanner(banner); }

PrimaryAdSdk::Handle PrimaryAdsAdapter::createInterstitial(std::string_view unitId,
                                                           AdEvents events) {
  return ads_.createInterstitial(std::string(unitId), toRuntime(std::move(events)));
}

void PrimaryAdsAdapter::loadInterstitial(Handle ad, const AdRequest&) { ads_.loadInterstitial(ad); }
bool PrimaryAdsAdapter::isInterstitialLoaded(Handle ad) const {
  return ads_.isInterstitialLoaded(ad);
}
void PrimaryAdsAdapter::showInterstitial(Handle ad) { ads_.showInterstitial(ad); }
void PrimaryAdsAdapter::destroyInterstitial(Handle ad) { ads_.destroyInterstitial(ad); }

void PrimaryAdsAdapter::setRewardedVideoEvents(AdEvents events) {
  ads_.setRewardedEvents(toRuntime(std::move(events)));
}

void PrimaryAdsAdapter::loadRewardedVideo(const AdRequest&, std::string_view unitId) {
  ads_.loadRewarded(std::string(unitId));
}

bool PrimaryAdsAdapter::isRewardedVideoLoaded() const { return ads_.isRewardedLoaded(); }
void PrimaryAdsAdapter::showRewardedVideo() { ads_.showRewarded(); }

// ---------------------------------------------------------------- video ads

VideoAdsAdapter::VideoAdsAdapter(rt::AdNetwork& ads) : ads_(ads) {
  // One observer on the network serves all listeners: each event is passed on to whoever is
  // registered at that moment. The callbacks capture this, so the adapter must stay at its address
  // while the observer is registered.
  rt::VideoObserver o;
  o.ready = [this](const std::string& p) { forEachListener([&](auto& l) { l.onVideoReady(p); }); };
  o.started = [this](const std::string& p) {
    forEachListener([&](auto& l) { l.onVideoStarted(p); });
  };
  o.finished = [this](const std::string& p, rt::VideoOutcome r) {
    forEachListener([&](auto& l) { l.onVideoFinished(p, toGame(r)); });
  };
  o.error = [this](const std::string& m) { forEachListener([&](auto& l) { l.onVideoError(m); }); };
  observerId_ = ads_.addVideoObserver(std::move(o));
}

// Without this the network would keep calling into a destroyed adapter.
VideoAdsAdapter::~VideoAdsAdapter() { ads_.removeVideoObserver(observerId_); }

void VideoAdsAdapter::initialize(std::string_view gameId, bool testMode) {
  ads_.initializeVideo(std::string(gameId), testMode);
}

bool VideoAdsAdapter::canShowVideo(std::string_view placement) const {
  return ads_.canShowVideo(placement);
}

bool VideoAdsAdapter::isReady(std::string_view placement) const {
  // Ready and able to show are the same question to this network, so both methods give the same
  // answer.
  return ads_.canShowVideo(placement);
}

void VideoAdsAdapter::show(std::string_view placement, std::function<void(ShowResult)> finished) {
  ads_.showVideo(placement, [done = std::move(finished)](rt::VideoOutcome outcome) {
    // A caller may pass an empty function, as InterstitialAdsScript does, and calling an empty
    // std::function throws. The listeners hear of the finish separately, through the observer.
    if (done) done(toGame(outcome));
  });
}

void VideoAdsAdapter::addListener(VideoAdListener* listener) {
  // Null and repeated listeners are ignored, so a listener added twice still gets each event once
  // and a single removal is enough.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void VideoAdsAdapter::removeListener(VideoAdListener* listener) {
  std::erase(listeners_, listener);
}

void VideoAdsAdapter::forEachListener(const std::function<void(VideoAdListener&)>& call) {
  // A handler may add or remove listeners while the event is being delivered, which would
  // invalidate iteration over the live list. The loop walks a copy and checks each entry against
  // the live list first: if A's handler removes B, B is skipped and its pointer is not used. A
  // listener added meanwhile waits for the next event.
  std::vector<VideoAdListener*> snapshot = listeners_;
  for (VideoAdListener* l : snapshot)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
}

// ---------------------------------------------------------------- game services

void GameServicesAdapter::loadPlayerScore(std::string_view board, ScoreCallback done) {
  services_.loadPlayerScore(std::string(board),
                            [done = std::move(done)](const std::string& b, std::optional<int64_t> s) {
                              if (done) done(b, s);
                            });
}

// ---------------------------------------------------------------- settings

GameSettings toGameSettings(const rt::Settings& s) {
  // These are copies, so a later change to the runtime settings does not reach the game. The
  // player name is not among them; the PlatformServices constructor hands it to the local game
  // services directly.
  GameSettings g;
  g.analyticsKey = s.analyticsKey;
  g.bannerUnitId = s.bannerUnitId;
  g.interstitialUnitId = s.interstitialUnitId;
  g.rewardedUnitId = s.rewardedUnitId;
  g.videoGameId = s.videoGameId;
  g.videoPlacement = s.videoPlacement;
  g.storeHost = s.storeHost;
  g.productName = s.productName;
  g.applicationId = s.applicationId;
  return g;
}

// ---------------------------------------------------------------- everything

PlatformServices::PlatformServices(rt::World& w, rt::PrefStore* prefs, PlatformOptions options)
    : world(w),
      profileFolder(folderOf(prefs, options)),
      runtimeSettings(loadSettings(w, profileFolder, options)),
      settings(toGameSettings(runtimeSettings)),
      analyticsLog(inFolder(profileFolder, rt::AnalyticsLog::kFileName), w.log()),
      localServices(w, inFolder(profileFolder, rt::LocalGameServices::kFileName)),
      share(w.log()),
      socialNetwork(w),
      ads(w.system<rt::AdNetwork>()),
      primaryAds(ads),
      videoAds(ads),
      reachability(network),
      vibrator(rumble),
      analytics(analyticsLog),
      gameServices(localServices),
      social(socialNetwork),
      sharer(share) {
  if (profileFolder.empty())
    world.log().warning(
        "platform: no profile folder; scores, achievements and analytics are not kept");
  // Only offline forces a state, namely unreachable; otherwise no override is set here.
  if (options.offline) network.setOverride(false);
  localServices.setPlayerName(runtimeSettings.playerName);

  if (auto mode = rt::parseAdMode(options.adsMode)) {
    ads.setMode(*mode);
  } else {
    world.log().warning("platform: unknown ads mode '" + options.adsMode +
                        "' (interactive, finish, skip, fail or none); using interactive");
  }
  // Both ends of the range are accepted, so 0 is a valid length. A negative, infinite or NaN value
  // goes to the warning and leaves the network's own length in place.
  if (std::isfinite(options.adSeconds) && options.adSeconds >= 0 &&
      options.adSeconds <= rt::AdNetwork::kMaxVideoSeconds) {
    ads.setVideoSeconds(options.adSeconds);
  } else {
    world.log().warning("platform: ad length " + std::to_string(options.adSeconds) +
                        " s is out of range (0 to 600); using " +
                        std::to_string(int(rt::AdNetwork::kDefaultVideoSeconds)) + " s");
  }
  // The network asks this object each time, so an offline override also governs the ads. The
  // destructor has to take the function back because it captures this.
  ads.setReachability([this] { return network.isReachable(); });
  ads.addVideoPlacement(settings.videoPlacement);

  // The struct holds plain pointers into this object, apart from prefs, which belongs to the
  // caller and may be null. Nothing may use them after this object is gone.
  platform.prefs = prefs;
  platform.clock = &clock;
  platform.vibrator = &vibrator;
  platform.reachability = &reachability;
  platform.analytics = &analytics;
  platform.gameServices = &gameServices;
  platform.social = &social;
  platform.sharer = &sharer;
  platform.ads = &primaryAds;
  platform.videoAds = &videoAds;
  platform.settings = &settings;
}

// The members are destroyed after this body runs, and the video adapter then removes its observer
// from the same network.
PlatformServices::~PlatformServices() {
  // The network lives on with the World; it must not ask our reachability.
  ads.setReachability({});
}

}  // namespace game
