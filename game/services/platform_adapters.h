// The game's platform interfaces (game/core/services.h) over the runtime's
// simulated services (runtime/platform), and PlatformServices, which owns one
// of each for a World and hands them to the game as a game::Platform.
//
// The adapters only translate: handles, enums, argument order and listener
// lists. Timing, overlays and storage are the runtime classes' business.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/services.h"
#include "game/core/wall_clock.h"
#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/AnalyticsLog.h"
#include "runtime/platform/LocalGameServices.h"
#include "runtime/platform/Reachability.h"
#include "runtime/platform/Rumble.h"
#include "runtime/platform/Settings.h"
#include "runtime/platform/Share.h"
#include "runtime/platform/SocialNetwork.h"

namespace game {

class PrimaryAdsAdapter final : public PrimaryAdSdk {
 public:
  explicit PrimaryAdsAdapter(rt::AdNetwork& ads) : ads_(ads) {}
  void initialize(std::function<void()> done) override;
  Handle createBanner(std::string_view unitId, int width, int height, AdPosition where,
                      AdEvents events) override;
  void loadBanner(Handle banner, const AdRequest& request) override;
  void showBanner(Handle banner) override;
  void hideBanner(Handle banner) override;
  void destroyBanner(Handle banner) override;
  Handle createInterstitial(std::string_view unitId, AdEvents events) override;
  void loadInterstitial(Handle ad, const AdRequest& request) override;
  bool isInterstitialLoaded(Handle ad) const override;
  void showInterstitial(Handle ad) override;
  void destroyInterstitial(Handle ad) override;
  void setRewardedVideoEvents(AdEvents events) override;
  void loadRewardedVideo(const AdRequest& request, std::string_view unitId) override;
  bool isRewardedVideoLoaded() const override;
  void showRewardedVideo() override;

 private:
  rt::AdNetwork& ads_;
};

// Forwards the video network's events to the game's listeners, in the order
// they were added; a listener removed during an event hears nothing more.
class VideoAdsAdapter final : public VideoAdSdk {
 public:
  explicit VideoAdsAdapter(rt::AdNetwork& ads);
  ~VideoAdsAdapter() override;
  VideoAdsAdapter(const VideoAdsAdapter&) = delete;
  VideoAdsAdapter& operator=(const VideoAdsAdapter&) = delete;

  bool isSupported() const override { return ads_.isVideoSupported(); }
  void initialize(std::string_view gameId, bool testMode) override;
  bool canShowVideo(std::string_view placement) const override;
  void show(std::string_view placement, std::function<void(ShowResult)> finished) override;
  bool isReady(std::string_view placement) const override;
  void addListener(VideoAdListener* listener) override;
  void removeListener(VideoAdListener* listener) override;

 private:
  void forEachListener(const std::function<void(VideoAdListener&)>& call);
  rt::AdNetwork& ads_;
  int observerId_ = 0;
  std::vector<VideoAdListener*> listeners_;
};

class ReachabilityAdapter final : public Reachability {
 public:
  explicit ReachabilityAdapter(const rt::Reachability& net) : net_(net) {}
  bool isReachable() const override { return net_.isReachable(); }

 private:
  const rt::Reachability& net_;
};

class VibratorAdapter final : public Vibrator {
 public:
  explicit VibratorAdapter(rt::Rumble& rumble) : rumble_(rumble) {}
  void vibrate(int64_t milliseconds) override { rumble_.vibrate(milliseconds); }

 private:
  rt::Rumble& rumble_;
};

class AnalyticsAdapter final : public AnalyticsLogger {
 public:
  explicit AnalyticsAdapter(rt::AnalyticsLog& log) : log_(log) {}
  void setLoggingEnabled(bool on) override { log_.setLoggingEnabled(on); }
  void initialize(std::string_view apiKey) override { log_.initialize(apiKey); }
  void logEvent(std::string_view name) override { log_.logEvent(name); }

 private:
  rt::AnalyticsLog& log_;
};

class GameServicesAdapter final : public GameServices {
 public:
  explicit GameServicesAdapter(rt::LocalGameServices& services) : services_(services) {}
  void initialize() override { services_.signIn(); }
  bool isInitialized() const override { return services_.isSignedIn(); }
  void reportScore(int64_t score, std::string_view board) override {
    services_.reportScore(board, score);
  }
  void unlockAchievement(std::string_view id) override { services_.unlockAchievement(id); }
  void showLeaderboard() override { services_.showLeaderboards(); }
  void showAchievements() override { services_.showAchievements(); }
  void loadPlayerScore(std::string_view board, ScoreCallback done) override;
  int addSignedInListener(std::function<void()> fn) override {
    return services_.addSignedInListener(std::move(fn));
  }
  void removeSignedInListener(int id) override { services_.removeSignedInListener(id); }

 private:
  rt::LocalGameServices& services_;
};

class SocialAdapter final : public SocialSdk {
 public:
  explicit SocialAdapter(rt::SocialNetwork& social) : social_(social) {}
  void initialize(std::function<void()> done) override { social_.initialize(std::move(done)); }
  bool isInitialized() const override { return social_.isInitialized(); }
  void activateApp() override { social_.activateApp(); }

 private:
  rt::SocialNetwork& social_;
};

class SharerAdapter final : public Sharer {
 public:
  explicit SharerAdapter(rt::Share& share) : share_(share) {}
  void shareText(std::string_view text) override { share_.shareText(text); }

 private:
  rt::Share& share_;
};

// The identifiers of the settings file, as the game reads them.
GameSettings toGameSettings(const rt::Settings& settings);

// What the command line says about the platform.
struct PlatformOptions {
  std::string adsMode = "interactive";  // interactive, finish, skip, fail or none
  float adSeconds = rt::AdNetwork::kDefaultVideoSeconds;
  bool offline = false;
  std::string settingsPath;   // empty: settings.ini in the profile folder
  std::string profileFolder;  // empty: the folder of the preference store's database
};

// Every platform service of one World. The World must outlive it (the app
// declares the World first). Files: settings.ini (written with the documented
// defaults when missing and no other file is named), services.db and
// analytics.log, all in the profile folder; without a profile folder the game
// services run from memory and analytics keeps no file.
struct PlatformServices {
  PlatformServices(rt::World& world, rt::PrefStore* prefs, PlatformOptions options = {});
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  rt::World& world;
  std::string profileFolder;
  rt::Settings runtimeSettings;
  GameSettings settings;
  rt::Reachability network;
  rt::Rumble rumble;
  rt::AnalyticsLog analyticsLog;
  rt::LocalGameServices localServices;
  rt::Share share;
  rt::SocialNetwork socialNetwork;
  rt::AdNetwork& ads;
  SystemClock clock;

  PrimaryAdsAdapter primaryAds;
  VideoAdsAdapter videoAds;
  ReachabilityAdapter reachability;
  VibratorAdapter vibrator;
  AnalyticsAdapter analytics;
  GameServicesAdapter gameServices;
  SocialAdapter social;
  SharerAdapter sharer;

  // What the game is given: world.provide<game::Platform>(&services.platform).
  Platform platform;
};

}  // namespace game
