// The platform services a game talks to, as interfaces. The runtime's
// simulated services implement them directly (AdNetwork both ad SDKs, Rumble
// the vibrator, Reachability the network state, Share the sharer, AnalyticsLog
// the logger, LocalGameServices the game services, SocialNetwork the social
// SDK); a test gives the game its own implementation of any of them. The
// preference store's interface is in Preferences.h.
//
// Every answer that arrives by a callback or a listener runs on the main loop,
// later than the call that caused it, as a real SDK's would.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// ---- advertising ----

// What an ad request carries; AdRequestBuilder makes one. The simulated
// networks fill every request alike, whatever its targeting.
struct AdRequest {
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  bool tagForChildDirectedTreatment = false;
  std::vector<std::pair<std::string, std::string>> extras;
  bool operator==(const AdRequest&) const = default;
};

// The primary SDK's request builder: AdRequestBuilder().AddKeyword("game").Build().
class AdRequestBuilder {
 public:
  AdRequestBuilder& AddTestDevice(std::string device) {
    request_.testDevices.push_back(std::move(device));
    return *this;
  }
  AdRequestBuilder& AddKeyword(std::string keyword) {
    request_.keywords.push_back(std::move(keyword));
    return *this;
  }
  AdRequestBuilder& TagForChildDirectedTreatment(bool tag) {
    request_.tagForChildDirectedTreatment = tag;
    return *this;
  }
  AdRequestBuilder& AddExtra(std::string key, std::string value) {
    request_.extras.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  AdRequest Build() const { return request_; }

 private:
  AdRequest request_;
};

// The events of one banner or interstitial, or of the rewarded-video service;
// every handler is optional.
struct AdUnitEvents {
  std::function<void()> loaded, opened, started, rewarded, closed, leftApplication;
  std::function<void(const std::string& message)> failedToLoad;
};

enum class BannerEdge { Top, Bottom };

// The primary advertising SDK: banners, interstitials, a rewarded-video service.
class PrimaryAdSdk {
 public:
  using Handle = int;  // 0 is none
  virtual ~PrimaryAdSdk() = default;
  // `done` runs once the SDK has started.
  virtual void initialize(std::function<void()> done) = 0;
  // Banner sizes in dp; a smart banner is width 0.
  virtual Handle createBanner(std::string_view unitId, int widthDp, int heightDp,
                              BannerEdge edge, AdUnitEvents events) = 0;
  virtual void loadBanner(Handle banner, const AdRequest& request) = 0;
  virtual void showBanner(Handle banner) = 0;
  virtual void hideBanner(Handle banner) = 0;
  virtual void destroyBanner(Handle banner) = 0;
  virtual Handle createInterstitial(std::string_view unitId, AdUnitEvents events) = 0;
  virtual void loadInterstitial(Handle ad, const AdRequest& request) = 0;
  virtual bool isInterstitialLoaded(Handle ad) const = 0;
  virtual void showInterstitial(Handle ad) = 0;
  virtual void destroyInterstitial(Handle ad) = 0;
  // The process-wide rewarded-video service.
  virtual void setRewardedVideoEvents(AdUnitEvents events) = 0;
  virtual void loadRewardedVideo(const AdRequest& request, std::string_view unitId) = 0;
  virtual bool isRewardedVideoLoaded() const = 0;
  virtual void showRewardedVideo() = 0;
};

enum class VideoOutcome { Finished, Skipped, Failed };

// A listener of the video-ad SDK (for a self-contained video button).
class VideoAdListener {
 public:
  virtual ~VideoAdListener() = default;
  virtual void onVideoReady(const std::string& placement) {}
  virtual void onVideoStarted(const std::string& placement) {}
  virtual void onVideoFinished(const std::string& placement, VideoOutcome result) {}
  virtual void onVideoError(const std::string& message) {}
};

// The second video-ad SDK: rewarded videos by placement.
class VideoAdSdk {
 public:
  virtual ~VideoAdSdk() = default;
  virtual bool isSupported() const = 0;
  virtual void initialize(std::string_view gameId, bool testMode) = 0;
  // Whether the placement has content that can show a video now.
  virtual bool canShowVideo(std::string_view placement) const = 0;
  // Shows it; `finished` runs later with the outcome.
  virtual void show(std::string_view placement, std::function<void(VideoOutcome)> finished) = 0;
  virtual bool isReady(std::string_view placement) const = 0;
  // Listeners hear every event in the order they were added; one removed
  // during an event hears nothing more. Not owned: remove before it dies.
  virtual void addListener(VideoAdListener* listener) = 0;
  virtual void removeListener(VideoAdListener* listener) = 0;
};

// ---- device and services ----

// The device vibrator: a rumble where one exists, otherwise nothing.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  // Returns how many devices took it (0 where there is none).
  virtual int vibrate(int64_t milliseconds) = 0;
};

// Whether the device has any internet connection.
class NetworkStatus {
 public:
  virtual ~NetworkStatus() = default;
  virtual bool isReachable() const = 0;
};

// Sends a text to other apps (on the desktop: the clipboard and the log).
class Sharer {
 public:
  virtual ~Sharer() = default;
  // True when the text was copied to a clipboard, which the game then says;
  // false when it went where the player sees it already (a share sheet, a
  // box to copy from) or nowhere.
  virtual bool shareText(std::string_view text) = 0;
};

// The analytics event logger (events stay on the machine).
class AnalyticsLogger {
 public:
  virtual ~AnalyticsLogger() = default;
  virtual void setLoggingEnabled(bool on) = 0;
  virtual void initialize(std::string_view apiKey) = 0;
  virtual void logEvent(std::string_view name) = 0;
};

// Sign-in, leaderboards and achievements.
class GameServices {
 public:
  using ScoreCallback = std::function<void(std::string_view board, std::optional<int64_t> score)>;
  virtual ~GameServices() = default;
  virtual void initialize() = 0;  // signs in
  virtual bool isInitialized() const = 0;
  virtual void reportScore(int64_t score, std::string_view board) = 0;
  // True when the achievement was not unlocked before.
  virtual bool unlockAchievement(std::string_view id) = 0;
  virtual void showLeaderboard() = 0;
  virtual void showAchievements() = 0;
  // `done` runs later with the signed-in player's best on `board` (none when
  // nobody is signed in or nothing was reported).
  virtual void loadPlayerScore(std::string_view board, ScoreCallback done) = 0;
  // Runs `fn` each time a player signs in; returns an id for removal.
  virtual int addSignedInListener(std::function<void()> fn) = 0;
  virtual void removeSignedInListener(int id) = 0;
};

// The social SDK: started with the game, told when the app is activated.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual void initialize(std::function<void()> done) = 0;
  virtual bool isInitialized() const = 0;
  virtual void activateApp() = 0;
};

}  // namespace rt
