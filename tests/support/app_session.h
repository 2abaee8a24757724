// A headless session of the real app: the loading scene, then the play
// scene with its screens, on PlatformServices (the app's own platform
// services, videos that play to their end) over a temporary profile, with
// the bot at the controls. While it runs, the session keeps books:
//
// - coins: every coin piece is seen while it flies and its value counted as
//   paid when it is gone (a piece pays on arrival or when its scene unloads);
//   every random unlock is counted at its price;
// - cooldowns: each change of a cooldown's stored time is one use;
// - videos: each finished video is booked to the offers it paid (the request
//   flags pending before it, the screen routes it set);
// - analytics: the events the profile's analytics log holds after the run.
//
// The cooldowns run on game time: the app's clock is the machine's, and a
// headless session runs hundreds of times faster than real time, so the
// session gives the game (through Platform::clock) a clock that follows the
// World's unscaled game time from the machine's now, and at every scene load
// sets the four six-hour members' interval fields to 150 game seconds, so
// that each cooldown comes round several times and a run is reproducible.
// The video network refills 0.1 s after a video (0.5 s by default), sooner
// than the bot looks at a screen after a card (see SecondHand for what the
// bot leaves alone).
#pragma once

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/game_scenes.h"
#include "game/autoplay/autoplay_run.h"
#include "game/core/class_wide.h"
#include "game/core/pref_keys.h"
#include "game/core/wall_clock.h"
#include "game/flow/UIManager.h"
#include "game/flow/coinMover.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/spinWait.h"
#include "game/core/platform_services.h"
#include "game/store/cameraFollow.h"
#include "runtime/platform/AnalyticsLog.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/second_hand.h"
#include "tests/support/temp_folder.h"

namespace game::test {

// The machine's now, moved on by the World's unscaled game time; UTC all
// year, so a run does not depend on the machine's time zone.
class GameTimeClock final : public WallClock {
 public:
  explicit GameTimeClock(const rt::World& world)
      : world_(world), start_(SystemClock{}.utcNowTicks()) {}
  int64_t utcNowTicks() const override {
    return start_ + int64_t(world_.time().unscaledTime * double(kTicksPerSecond));
  }
  int64_t utcOffsetTicks(int64_t) const override { return 0; }

 private:
  const rt::World& world_;
  int64_t start_;
};

// Coins as the pieces pay them and as the store charges them.
struct CoinBooks {
  int64_t paid = 0;       // values of the pieces gone
  int64_t flying = 0;     // values of the pieces still flying
  int64_t pieces = 0;     // pieces seen
  int64_t charged = 0;    // prices of the random unlocks
  int purchases = 0;
  std::map<std::string, int64_t> byParent;  // values seen, by the pieces' parent's name

  void look(rt::World& world, rt::PrefStore& store) {
    for (size_t i = 0; i < seen_.size();) {
      if (seen_[i].piece) {
        ++i;
        continue;
      }
      paid += seen_[i].value;
      flying -= seen_[i].value;
      seen_[i] = seen_.back();
      seen_.pop_back();
    }
    known_.clear();
    for (const Seen& s : seen_) known_.insert(s.piece.get());
    for (coinMover* c : world.findObjectsOfType<coinMover>(true)) {
      if (known_.count(c)) continue;
      seen_.push_back({rt::Ref<coinMover>(c), c->increaseValues});
      flying += c->increaseValues;
      ++pieces;
      rt::SceneObject* parent = c->object().parent();
      byParent[parent ? parent->name() : ""] += c->increaseValues;
    }
    // A random unlock charges the price, then raises it by 400.
    int price = store.getInt(keys::kRequiredCoin);
    if (price_ > 0 && price > price_) {
      charged += price_;
      ++purchases;
    }
    price_ = price;
  }

 private:
  struct Seen {
    rt::Ref<coinMover> piece;
    int value;
  };
  std::vector<Seen> seen_;
  std::unordered_set<const coinMover*> known_;
  int price_ = 0;
};

// What a session did.
struct SessionReport {
  AutoplaySummary summary;
  CoinBooks coins;
  int balance = 0;        // the stored coins after the app's shutdown
  int storedBalance = -1; // the same, read from the profile opened again
  std::map<std::string, int> cooldownUses;  // by the member's name
  std::map<std::string, int> videosPaid;    // by the offer's name
  int videosNotFinished = 0;
  int interstitials = 0;
  std::map<std::string, int> handPresses;  // the second hand's, by offer
  std::map<std::string, int> screens;      // showings, by the screen's name
  std::map<std::string, int> analytics;    // events in the profile's analytics log
  std::vector<std::string> errors;  // error lines of the log
  double wallSeconds = 0;
};

struct SessionOptions {
  int64_t frames = 60 * 60 * 30;
  uint64_t seed = 1;
  // The intervals of the four six-hour members, in game seconds.
  int cooldownSeconds = 150;
  bool secondHand = true;
  // The level stored in the fresh profile (0: none, the game starts at 1).
  int startLevel = 0;
  // Seconds before the video network fills again after a video.
  float adLatency = 0.1f;
};

class AppSession {
 public:
  explicit AppSession(const SessionOptions& options) : options_(options), clock_(world_) {
    ClassWide::resetAll();
    world_.log().setEchoToStderr(false);
    errorSink_ = world_.log().addSink([this](rt::LogLevel level, std::string_view line) {
      if (level == rt::LogLevel::Error) report_.errors.emplace_back(line);
    });
    world_.random().setSeed(options.seed);
    std::string error;
    prefs_ = rt::PrefStore::open(folder_.path(), world_.log(), &error);
    if (!prefs_) throw std::runtime_error("no preference store: " + error);
    if (options.startLevel > 0) prefs_->setInt(keys::kLevel, options.startLevel);
    world_.provide<rt::PrefStore>(prefs_.get());
    world_.system<rt::EventSystem>();
    PlatformOptions p;
    p.adsMode = "finish";
    services_ = std::make_unique<PlatformServices>(world_, prefs_.get(), p);
    services_->platform.clock = &clock_;
    services_->ads.setLatency(options.adLatency);
    world_.provide<Platform>(&services_->platform);
    app::registerGameScenes(world_);
    rt::VideoObserver watch;
    watch.finished = [this](const std::string&, rt::VideoOutcome outcome) {
      if (outcome == rt::VideoOutcome::Finished)
        bookVideo();
      else
        ++report_.videosNotFinished;
    };
    videoWatch_ = services_->ads.addVideoObserver(std::move(watch));
    world_.loadSceneNow(app::kLoadingScene);
  }
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;
  ~AppSession() {
    if (services_) {  // run() has not shut the app down
      world_.unloadAll();  // the scenes' last words need the store and the services
      services_->ads.removeVideoObserver(videoWatch_);
      world_.log().removeSink(errorSink_);
    }
    ClassWide::resetAll();
  }

  // Runs the session once and shuts the app down as the app does.
  SessionReport run() {
    AutoplayOptions a;
    a.shop = true;
    a.rewards = true;
    a.levels = 1'000'000;  // the frame cap ends the session
    a.maxFrames = options_.frames;
    a.afterFrame = [this](rt::World& w) { afterFrame(w); };
    auto t0 = std::chrono::steady_clock::now();
    report_.summary = runAutoplay(world_, a);
    report_.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The app's shutdown: the scenes go first (coins in flight pay), then
    // the services, and the progress is saved.
    world_.unloadAll();
    report_.coins.look(world_, *prefs_);
    report_.interstitials = services_->ads.interstitialShowCount();
    report_.handPresses = hand_.presses();
    report_.screens = hand_.visits();
    report_.balance = prefs_->getInt(keys::kCoin);
    services_->ads.removeVideoObserver(videoWatch_);
    world_.log().removeSink(errorSink_);
    services_.reset();
    prefs_->commit();
    prefs_->save();
    prefs_.reset();
    std::string error;
    if (auto again = rt::PrefStore::open(folder_.path(), world_.log(), &error))
      report_.storedBalance = again->getInt(keys::kCoin);
    // Lines of the form "<time>\tevent\t<name>".
    std::ifstream analytics(folder_ / rt::AnalyticsLog::kFileName);
    for (std::string line; std::getline(analytics, line);) {
      size_t tag = line.find("\tevent\t");
      if (tag != std::string::npos) ++report_.analytics[line.substr(tag + 7)];
    }
    return report_;
  }

 private:
  struct Member {
    const char* name;
    std::string_view key;
  };
  static constexpr Member kMembers[] = {
      {"interstitial", keys::kInterstitialTime}, {"wheel", keys::kSpinTime},
      {"daily gift", keys::kDailyGiftTime},      {"win a ball", keys::kHomeBallAdTime},
      {"store video ball", keys::kStoreBallAdTime},
  };

  void afterFrame(rt::World& w) {
    if (w.sceneLoadCount() != loads_) {
      loads_ = w.sceneLoadCount();
      shortenCooldowns(w);
    }
    for (const Member& m : kMembers) {
      std::string now = prefs_->getString(m.key);
      std::string& before = stored_[m.name];
      if (now != before && !now.empty()) ++report_.cooldownUses[m.name];
      before = now;
    }
    requestsBefore_ = pendingRequests();
    report_.coins.look(w, *prefs_);
    if (options_.secondHand) hand_.afterFrame(w);
  }

  // The members of a freshly loaded scene have not started yet.
  void shortenCooldowns(rt::World& w) {
    int s = options_.cooldownSeconds;
    auto shorten = [s](auto* member) {
      member->rewardIntervalHours = 0;
      member->rewardIntervalMinutes = s / 60;
      member->rewardIntervalSeconds = s % 60;
    };
    for (auto* m : w.findObjectsOfType<spinWait>(true)) shorten(m);
    for (auto* m : w.findObjectsOfType<DailyRewardController>(true)) shorten(m);
    for (auto* m : w.findObjectsOfType<ballAdWait>(true)) shorten(m);
    for (auto* m : w.findObjectsOfType<AdWait>(true)) shorten(m);
  }

  // The six request flags, in the dispatcher's order.
  struct Request {
    const char* offer;
    bool* flag;
  };
  static constexpr Request kRequests[] = {
      {"win a ball", &ballAdWait::winball},
      {"double gift", &DailyRewardController::isboublereward},
      {"store video ball", &AdWait::storeballadbool},
      {"double clear coins", &UIManager::doubleCoinRewardBool},
      {"open chest", &UIManager::openChestRewarddBool},
      {"double chest coins", &UIManager::chestCoinDoubleRewardBool},
  };
  std::vector<const Request*> pendingRequests() const {
    std::vector<const Request*> out;
    for (const Request& r : kRequests)
      if (*r.flag) out.push_back(&r);
    return out;
  }

  // Runs inside the video network's event, after the game's own handler: a
  // request pending a frame ago is paid when its continuation has cleared
  // its flag; the screen routes it set are not taken yet.
  void bookVideo() {
    for (const Request* r : requestsBefore_)
      if (!*r->flag) ++report_.videosPaid[r->offer];
    if (UIManager::isafterads) ++report_.videosPaid["continue"];
    if (UIManager::isafterspin) ++report_.videosPaid["wheel spin"];
    if (cameraFollow::isRewardedvideo) ++report_.videosPaid["store coins"];
    if (UIManager::shieldBool) ++report_.videosPaid["shield"];
  }

  SessionOptions options_;
  ::test::TempFolder folder_;
  rt::World world_;
  GameTimeClock clock_;
  std::unique_ptr<rt::PrefStore> prefs_;
  std::unique_ptr<PlatformServices> services_;
  SecondHand hand_;
  SessionReport report_;
  int loads_ = -1;
  int errorSink_ = 0;
  int videoWatch_ = 0;
  std::map<std::string, std::string> stored_;
  std::vector<const Request*> requestsBefore_;
};

}  // namespace game::test
