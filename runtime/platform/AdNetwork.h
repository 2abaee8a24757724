// AdNetwork: the simulated advertising networks of one World, standing in for
// a primary ad SDK (banners, interstitials, a rewarded-video service) and a
// video-ad SDK (rewarded videos by placement).
//
// Everything answers the way a real SDK does: on the main loop, on a later
// frame than the call that asked (see PlatformQueue), after a simulated
// latency of unscaled game seconds. Ads are drawn as real overlays in canvases
// above everything the game draws (see overlay_widgets.h):
// - a banner is a strip of its size in dp (1 dp = kCanvasUnitsPerDp canvas
//   units; width 0 spans the canvas) at the top or bottom edge, shown once it
//   is both loaded and asked to show;
// - an interstitial is a full-screen card with a Close button;
// - a video (either SDK) is a full-screen card with a countdown of
//   videoSeconds(), a Skip button, and after the countdown a Close button.
// While a full-screen card is up, its backdrop catches every tap and the back
// key is the card's, and the game is paused, as a phone pauses an app that an
// ad has taken over: every World::frame is then a paused frame (pausesGame),
// whose seconds are the card's own clock (its countdown, its automatic close
// or skip). No game time passes meanwhile, so nothing the card causes (opened,
// closed, a video's outcome) reaches the game before the first game frame
// after the card has gone.
//
// The mode picks what the networks do (the command line's --ads, or a test):
//   Interactive  a person decides: Skip gives Skipped; waiting for the end
//                and then Close gives Finished. Interstitials wait for Close.
//   Finish       videos play to the end and finish by themselves;
//                interstitials close by themselves after a moment.
//   Skip         videos are skipped after a short moment.
//   Fail         loads fail ("internal error"); a video show gives Failed.
//   NoFill       loads fail ("no fill"); canShowVideo is false and a video
//                show gives no result at all (only an error to observers).
// A card keeps the mode it was shown with. Without internet (see
// setReachability) loads fail and no video can show.
//
// Handlers are copied when the event fires; a handler may call back into the
// network (destroy its banner, show the next ad). Handles of destroyed ads are
// ignored with a warning. Owned by its World (world.system<AdNetwork>()).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/services.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/World.h"

namespace rt {

class Button;
class Image;
class PlatformQueue;
class Text;

enum class AdMode { Interactive, Finish, Skip, Fail, NoFill };

// "interactive", "finish", "skip", "fail" or "none" (no fill); nullopt otherwise.
std::optional<AdMode> parseAdMode(std::string_view name);
std::string_view adModeName(AdMode mode);

// What the video SDK tells its observers (tests and tools; the game listens
// through VideoAdListener).
struct VideoObserver {
  std::function<void(const std::string& placement)> ready, started;
  std::function<void(const std::string& placement, VideoOutcome outcome)> finished;
  std::function<void(const std::string& message)> error;
};

// The network implements both SDKs' interfaces (services.h) itself.
class AdNetwork : public WorldSystem, public PrimaryAdSdk, public VideoAdSdk {
 public:
  using Handle = PrimaryAdSdk::Handle;
  static constexpr float kDefaultLatency = 0.5f;
  static constexpr float kDefaultVideoSeconds = 5;
  static constexpr float kMaxVideoSeconds = 600;
  // How long a video runs in Skip mode before it is skipped, and how long an
  // interstitial stays up in the modes that close it by themselves.
  static constexpr float kAutoSkipSeconds = 0.5f;
  static constexpr float kAutoCloseSeconds = 1.0f;
  // The 1080-unit reference width of a canvas is a 360 dp phone.
  static constexpr float kCanvasUnitsPerDp = 3;

  explicit AdNetwork(World& world);
  ~AdNetwork() override;

  // ---- configuration ----
  void setMode(AdMode mode);
  AdMode mode() const { return mode_; }
  // Seconds before a load, an initialisation or a refill answers (>= 0).
  void setLatency(float seconds);
  float latency() const { return latency_; }
  // The length of a video (0 .. kMaxVideoSeconds).
  void setVideoSeconds(float seconds);
  float videoSeconds() const { return videoSeconds_; }
  // Asked before every load and show; without it the network is always reachable.
  void setReachability(std::function<bool()> online) { online_ = std::move(online); }

  // ---- the primary SDK ----
  // `done` runs on a later frame (once; later calls only queue their `done`).
  void initialize(std::function<void()> done) override;
  bool isInitialized() const { return initialized_; }

  Handle createBanner(std::string_view unitId, int widthDp, int heightDp, BannerEdge edge,
                      AdUnitEvents events) override;
  // Answers loaded or failedToLoad after the latency; a request while one is
  // under way is merged into it. Every request fills alike.
  void loadBanner(Handle banner, const AdRequest& request = {}) override;
  void showBanner(Handle banner) override;
  void hideBanner(Handle banner) override;
  void destroyBanner(Handle banner) override;
  bool isBannerLoaded(Handle banner) const;
  // Drawn now: loaded and asked to show.
  bool isBannerVisible(Handle banner) const;
  // The banner's strip (nullptr while it is not drawn), for tests and screenshots.
  SceneObject* bannerStrip(Handle banner) const;

  Handle createInterstitial(std::string_view unitId, AdUnitEvents events) override;
  void loadInterstitial(Handle ad, const AdRequest& request = {}) override;
  bool isInterstitialLoaded(Handle ad) const override;
  // Shows a loaded interstitial (opened follows, closed when it is closed); it
  // must be loaded again before the next show.
  void showInterstitial(Handle ad) override;
  void destroyInterstitial(Handle ad) override;

  void setRewardedVideoEvents(AdUnitEvents events) override {
    rewardedEvents_ = std::move(events);
  }
  void loadRewardedVideo(const AdRequest& request, std::string_view unitId) override;
  bool isRewardedVideoLoaded() const override { return rewardedLoaded_; }
  // Shows the loaded rewarded video: opened and started follow; a finished
  // video gives rewarded then closed, a skipped one only closed.
  void showRewardedVideo() override;

  // ---- the video SDK ----
  bool isSupported() const override { return true; }
  // The placements fill after the latency (ready to observers), and again
  // after every show.
  void initialize(std::string_view gameId, bool testMode) override;
  bool isVideoInitialized() const { return videoInitialized_; }
  // Placements the game may show; only these ever fill.
  void addVideoPlacement(std::string placement);
  // Initialised, the placement filled, online, no card up, and not NoFill.
  bool canShowVideo(std::string_view placement) const override;
  bool isReady(std::string_view placement) const override { return canShowVideo(placement); }
  // `finished` runs on a later frame with the outcome (never in NoFill mode).
  void show(std::string_view placement, std::function<void(VideoOutcome)> finished) override;
  // Observers and listeners hear the same events; observers first.
  int addVideoObserver(VideoObserver observer);
  void removeVideoObserver(int id);
  void addListener(VideoAdListener* listener) override;
  void removeListener(VideoAdListener* listener) override;

  // ---- state for tests and tools ----
  // A full-screen card (interstitial or video) is up.
  bool isCardShown() const { return card_.kind != CardKind::None; }
  bool isVideoShown() const;
  bool isInterstitialShown() const { return card_.kind == CardKind::Interstitial; }
  // The card's root canvas object, or nullptr.
  SceneObject* cardRoot() const { return card_.root.get(); }
  // Seconds left on the video's countdown (0 when none is playing).
  float videoSecondsLeft() const;
  int videoShowCount() const { return videoShows_; }
  int rewardedShowCount() const { return rewardedShows_; }
  int interstitialShowCount() const { return interstitialShows_; }
  // The card's buttons while they can be pressed, or nullptr.
  Button* skipButton() const;
  Button* closeButton() const;
  // Presses the button as a tap would; false when it is not there.
  bool pressSkip();
  bool pressClose();

  // While a card is up the back key is the card's: it closes an interstitial
  // or a video that has played to its end, and never reaches the game.
  void processInput() override;
  // A card is up: the game stands still and the card runs on its own clock.
  bool pausesGame() const override { return isCardShown(); }
  void pausedFrame(float seconds) override;

 private:
  enum class CardKind { None, Interstitial, Video, Rewarded };
  enum class VideoPhase { Playing, Ended };
  struct Banner {
    std::string unitId;
    int widthDp = 0, heightDp = 0;
    BannerEdge edge = BannerEdge::Bottom;
    AdUnitEvents events;
    bool loaded = false, loading = false, wanted = false;
    Ref<SceneObject> canvas;
    Ref<SceneObject> strip;
  };
  struct Interstitial {
    std::string unitId;
    AdUnitEvents events;
    bool loaded = false, loading = false;
  };
  struct Placement {
    std::string name;
    bool filled = false, filling = false;
  };
  struct Card {
    CardKind kind = CardKind::None;
    AdMode mode = AdMode::Interactive;
    Handle interstitial = 0;
    std::string placement;
    std::function<void(VideoOutcome)> finished;
    double elapsed = 0;  // the card's own clock: seconds of paused frames
    float seconds = 0;
    VideoPhase phase = VideoPhase::Playing;
    Ref<SceneObject> root;
    Ref<Text> countdown;
    Ref<Image> progress;
    Ref<Button> skip;
    Ref<Button> close;
  };

  bool online() const { return !online_ || online_(); }
  // Why a load fails now, or nullopt when it succeeds.
  std::optional<std::string> loadFailure() const;
  Banner* banner(Handle h, const char* action);
  const Banner* findBanner(Handle h) const;
  Interstitial* interstitial(Handle h, const char* action);
  const Interstitial* findInterstitial(Handle h) const;
  Placement* findPlacement(std::string_view name);
  const Placement* findPlacement(std::string_view name) const;
  void post(float delay, std::function<void()> task);

  void refreshBanner(Handle h);
  void buildBannerStrip(Banner& b);
  void fillPlacement(const std::string& name);
  void notifyObservers(const std::function<void(const VideoObserver&)>& call);

  void showCard(CardKind kind);
  void buildInterstitialCard(const Interstitial& ad);
  void buildVideoCard();
  void updateVideoCard(double elapsed);
  void onSkipPressed();
  void onClosePressed();
  void closeInterstitial();
  void endVideo(VideoOutcome outcome);
  void takeCardDown();

  World& world_;
  PlatformQueue& queue_;
  AdMode mode_ = AdMode::Interactive;
  float latency_ = kDefaultLatency;
  float videoSeconds_ = kDefaultVideoSeconds;
  std::function<bool()> online_;

  bool initialized_ = false, initializing_ = false;
  std::vector<std::function<void()>> initDone_;
  Handle nextHandle_ = 1;
  std::map<Handle, Banner> banners_;
  std::map<Handle, Interstitial> interstitials_;
  AdUnitEvents rewardedEvents_;
  std::string rewardedUnitId_;
  bool rewardedLoaded_ = false, rewardedLoading_ = false;

  bool videoInitialized_ = false, videoInitializing_ = false;
  std::vector<Placement> placements_;
  std::vector<std::pair<int, VideoObserver>> observers_;
  std::vector<VideoAdListener*> listeners_;
  int nextObserverId_ = 1;

  Card card_;
  int videoShows_ = 0, rewardedShows_ = 0, interstitialShows_ = 0;
};

}  // namespace rt
