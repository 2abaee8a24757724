// Recording stand-ins for the platform services, for game tests. Results of
// the ad fakes arrive when the test delivers them (as a real SDK's arrive
// later on the main loop), never inside the call that asked.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/core/services.h"

namespace game::test {

struct FakeReachability : Reachability {
  bool reachable = true;
  bool isReachable() const override { return reachable; }
};

struct FakeVibrator : Vibrator {
  std::vector<int64_t> calls;
  // The duration is only recorded, never checked, and the result is 1 whatever was asked.
  int vibrate(int64_t ms) override {
    calls.push_back(ms);
    return 1;
  }
};

struct FakeAnalytics : AnalyticsLogger {
  bool logging = false;
  std::string key;
  std::vector<std::string> events;
  void setLoggingEnabled(bool on) override { logging = on; }
  void initialize(std::string_view apiKey) override { key = apiKey; }
  // Events are kept even while `logging` is false, so a test has to look at the flag separately.
  void logEvent(std::string_view name) override { events.emplace_back(name); }
};

struct FakeSharer : Sharer {
  std::vector<std::string> texts;
  bool copies = true;  // false: a share sheet or a box to copy from showed the text
  bool shareText(std::string_view text) override {
    texts.emplace_back(text);
    return copies;
  }
};

struct FakeGameServices : GameServices {
  bool initialized = false;
  int initializeCalls = 0, leaderboardShown = 0, achievementsShown = 0;
  std::vector<std::pair<std::string, int64_t>> reports;
  std::vector<std::string> achievements;
  // A board without an entry and a board whose entry is nullopt both reach the callback as
  // nullopt.
  std::map<std::string, std::optional<int64_t>> playerScores;
  std::map<int, std::function<void()>> listeners;
  int nextListener = 1;

  // Only counts the call: `initialized` stays false until the test calls signIn(), so the time
  // before sign-in can be tested too.
  void initialize() override { ++initializeCalls; }
  bool isInitialized() const override { return initialized; }
  void reportScore(int64_t score, std::string_view board) override {
    reports.emplace_back(std::string(board), score);
  }
  bool unlockAchievement(std::string_view id) override {
    achievements.emplace_back(id);
    return true;
  }
  void showLeaderboard() override { ++leaderboardShown; }
  void showAchievements() override { ++achievementsShown; }
  // Unlike the video outcomes, the score is handed over inside this call, before it returns.
  void loadPlayerScore(std::string_view board, ScoreCallback done) override {
    auto it = playerScores.find(std::string(board));
    done(board, it == playerScores.end() ? std::nullopt : it->second);
  }
  // Ids start at 1 and are not reused after a removal: the first listener gets 1, the second 2,
  // even if the first has gone by then.
  int addSignedInListener(std::function<void()> fn) override {
    listeners[nextListener] = std::move(fn);
    return nextListener++;
  }
  void removeSignedInListener(int id) override { listeners.erase(id); }
  void signIn() {
    // Set before the listeners run, so that one asking isInitialized() already gets true.
    initialized = true;
    // Iterating over a copy lets a listener add or remove listeners, itself included, without
    // invalidating the loop. One removed during the loop still runs this time, and one added waits
    // for the next signIn().
    auto copy = listeners;
    for (auto& [id, fn] : copy) fn();
  }
};

struct FakePrimaryAds : PrimaryAdSdk {
  int initialized = 0, bannersShown = 0, interstitialsShown = 0;
  bool interstitialLoaded = true;
  // Banners and interstitials share this list, and a handle is the list's size after the push, so
  // the events of handle h are at created[h - 1]: a banner made first gets 1, an interstitial made
  // next gets 2. Destroying either removes nothing, which keeps later handles in step.
  std::vector<AdEvents> created;
  std::vector<AdRequest> requests;  // of every load, in order
  std::string rewardedUnit;
  void initialize(std::function<void()> done) override {
    ++initialized;
    if (done) done();
  }
  Handle createBanner(std::string_view, int, int, AdPosition, AdEvents events) override {
    created.push_back(std::move(events));
    return Handle(created.size());
  }
  void loadBanner(Handle, const AdRequest& r) override { requests.push_back(r); }
  void showBanner(Handle) override { ++bannersShown; }
  void hideBanner(Handle) override {}
  void destroyBanner(Handle) override {}
  Handle createInterstitial(std::string_view, AdEvents events) override {
    created.push_back(std::move(events));
    return Handle(created.size());
  }
  void loadInterstitial(Handle, const AdRequest& r) override { requests.push_back(r); }
  // One flag answers for every handle, and neither loading nor showing changes it.
  bool isInterstitialLoaded(Handle) const override { return interstitialLoaded; }
  void showInterstitial(Handle) override { ++interstitialsShown; }
  void destroyInterstitial(Handle) override {}
  void setRewardedVideoEvents(AdEvents) override {}
  void loadRewardedVideo(const AdRequest& r, std::string_view unit) override {
    requests.push_back(r);
    rewardedUnit = std::string(unit);
  }
  bool isRewardedVideoLoaded() const override { return false; }
  void showRewardedVideo() override {}
};

struct FakeVideoAds : VideoAdSdk {
  bool hasContent = true;
  int shows = 0;
  // Callbacks wait here in the order of the show() calls, and each deliver() answers one.
  std::deque<std::function<void(ShowResult)>> pending;
  bool isSupported() const override { return true; }
  void initialize(std::string_view, bool) override {}
  bool canShowVideo(std::string_view) const override { return hasContent; }
  // Queues the callback without looking at `hasContent`; a caller that skips canShowVideo() still
  // gets an outcome.
  void show(std::string_view, std::function<void(ShowResult)> finished) override {
    ++shows;
    pending.push_back(std::move(finished));
  }
  bool isReady(std::string_view) const override { return hasContent; }
  void addListener(VideoAdListener*) override {}
  void removeListener(VideoAdListener*) override {}
  // Delivers the oldest open request's outcome; false when none is open.
  bool deliver(ShowResult result) {
    if (pending.empty()) return false;
    // Taken out of the queue before it is called, because the callback may call show() or
    // deliver() itself. If it asks for another video, that request stays pending for the next
    // deliver().
    auto fn = std::move(pending.front());
    pending.pop_front();
    fn(result);
    return true;
  }
};

}  // namespace game::test
