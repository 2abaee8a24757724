/*
 * Runs a banner, an interstitial and a rewarded video through the platform's ad SDK, and does
 * nothing with ads when the platform has none. The rewarded video is set up and requested in
 * start(), while the banner and interstitial exist only after their Request method is called. Each
 * is held as a handle, with 0 meaning none. SDK events come back to the Handle methods through
 * weak references; most only log, but closing an interstitial or a rewarded video requests the
 * next one.
 */
#include "game/services/AdmobController.h"

#include <utility>

namespace game {

namespace {

// The second test device: a placeholder for a phone's advertising id.
constexpr const char* kTestDevice = "0123456789ABCDEF0123456789ABCDEF";

// Whether an active object in the loaded scenes carries `tag`.
bool anyObjectTagged(const rt::SceneObject& o, std::string_view tag) {
  // An inactive object ends the search of its whole branch, so a tagged child below it does not
  // count.
  if (!o.activeInHierarchy()) return false;
  if (o.compareTag(tag)) return true;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (anyObjectTagged(*o.child(i), tag)) return true;
  return false;
}

// Searches the roots in turn and stops at the first match. Null entries in the root list are
// skipped.
bool anyObjectTagged(const rt::World& w, std::string_view tag) {
  for (rt::SceneObject* root : w.roots())
    if (root && anyObjectTagged(*root, tag)) return true;
  return false;
}

// A handler that reaches the controller only while it lives.
template <class... Args>
std::function<void(Args...)> to(rt::Ref<AdmobController> self,
                                void (AdmobController::*handler)(Args...)) {
  // Captures the reference and the method pointer by value, never a raw controller pointer,
  // because the SDK may hold the handler longer than the controller exists. An event that arrives
  // after that is dropped. For the failure handlers Args is a const string reference, so the
  // message is passed on without a copy.
  return [self, handler](Args... args) {
    if (AdmobController* c = self.get()) (c->*handler)(std::forward<Args>(args)...);
  };
}

}  // namespace

// Looked up anew on each call and possibly null, so every caller checks the result before using
// it.
PrimaryAdSdk* AdmobController::sdk() const { return platform(world()).ads; }

void AdmobController::log(const std::string& line) { world().log().info(line); }

void AdmobController::awake() { instance = this; }

// The order matters: InitRewardedVideo() sets the pointer that the request needs, and it registers
// the handlers before loading begins, so no load result can be missed.
void AdmobController::start() {
  InitRewardedVideo();
  RequestRewardBasedVideo();
}

// Nothing is destroyed for the rewarded video, which has no handle here; its handlers simply stop
// reaching this object.
void AdmobController::onDestroy() {
  // The banner and the interstitial are this controller's own.
  if (PrimaryAdSdk* ads = sdk()) {
    if (bannerView) ads->destroyBanner(bannerView);
    if (interstitial) ads->destroyInterstitial(interstitial);
  }
  // Cleared even without an SDK, so a later show or hide call finds no ad instead of a destroyed
  // one.
  bannerView = interstitial = 0;
}

// Unlike the other two formats, this one keeps the SDK pointer in a field. While that field is
// null, requests for a rewarded video return at once.
void AdmobController::InitRewardedVideo() {
  rewardBasedVideo = sdk();
  if (!rewardBasedVideo) return;
  rt::Ref<AdmobController> self(this);
  AdEvents events;
  events.loaded = to(self, &AdmobController::HandleRewardBasedVideoLoaded);
  events.failedToLoad = to(self, &AdmobController::HandleRewardBasedVideoFailedToLoad);
  events.opened = to(self, &AdmobController::HandleRewardBasedVideoOpened);
  events.started = to(self, &AdmobController::HandleRewardBasedVideoStarted);
  events.rewarded = to(self, &AdmobController::HandleRewardBasedVideoRewarded);
  events.closed = to(self, &AdmobController::HandleRewardBasedVideoClosed);
  events.leftApplication = to(self, &AdmobController::HandleRewardBasedVideoLeftApplication);
  rewardBasedVideo->setRewardedVideoEvents(std::move(events));
}

void AdmobController::RequestRewardBasedVideo() {
  if (!rewardBasedVideo) return;
  const GameSettings* s = platform(world()).settings;
  // The settings pointer may be null, hence the check before reading the unit id.
  rewardBasedVideo->loadRewardedVideo(CreateAdRequest(), s ? s->rewardedUnitId : std::string());
}

void AdmobController::RequestBanner() {
  PrimaryAdSdk* ads = sdk();
  if (!ads) return;
  // Destroyed before the handle is overwritten; otherwise nothing would be left to destroy the old
  // banner with.
  if (bannerView) ads->destroyBanner(bannerView);  // a second request replaces the first
  rt::Ref<AdmobController> self(this);
  AdEvents events;
  events.loaded = to(self, &AdmobController::HandleAdLoaded);
  events.failedToLoad = to(self, &AdmobController::HandleAdFailedToLoad);
  events.opened = to(self, &AdmobController::HandleAdOpened);
  events.closed = to(self, &AdmobController::HandleAdClosed);
  events.leftApplication = to(self, &AdmobController::HandleAdLeftApplication);
  // The smart banner: the screen's width and the SDK's height.
  bannerView = ads->createBanner("", 0, 0, AdPosition::Top, std::move(events));
  // Loading starts only once the handle is stored. HandleAdLoaded() may call HideBanner(), which
  // does nothing while bannerView is 0, so a load that finished earlier could not be hidden.
  ads->loadBanner(bannerView, CreateAdRequest());
}

// Replaces any interstitial already held, even one that is loaded and not yet shown. The handlers
// go in at creation, so they are in place before the load starts.
void AdmobController::RequestInterstitial() {
  PrimaryAdSdk* ads = sdk();
  if (!ads) return;
  if (interstitial) ads->destroyInterstitial(interstitial);  // it cannot load again
  rt::Ref<AdmobController> self(this);
  AdEvents events;
  events.loaded = to(self, &AdmobController::HandleInterstitialLoaded);
  events.failedToLoad = to(self, &AdmobController::HandleInterstitialFailedToLoad);
  events.opened = to(self, &AdmobController::HandleInterstitialOpened);
  events.closed = to(self, &AdmobController::HandleInterstitialClosed);
  events.leftApplication = to(self, &AdmobController::HandleInterstitialLeftApplication);
  interstitial = ads->createInterstitial("", std::move(events));
  ads->loadInterstitial(interstitial, CreateAdRequest());
}

// The banner, interstitial and rewarded video all use this one recipe, so a change here affects
// every format. Passing false to the child-directed tag asks that the requests not be treated as
// child-directed.
AdRequest AdmobController::CreateAdRequest() {
  return AdRequestBuilder()
      .AddTestDevice("SIMULATOR")
      .AddTestDevice(kTestDevice)
      .AddKeyword("game")
      .TagForChildDirectedTreatment(false)
      .AddExtra("color_bg", "9B30FF")
      .Build();
}

// Shows an ad the caller holds by handle. A zero handle or an ad still loading is ignored
// silently; the overload without arguments reports that case instead.
void AdmobController::ShowInterstitial(PrimaryAdSdk::Handle ad) {
  PrimaryAdSdk* ads = sdk();
  if (ads && ad && ads->isInterstitialLoaded(ad)) ads->showInterstitial(ad);
}

// Returns true only when the SDK was told to show the ad. False covers no SDK, nothing requested
// and not loaded yet; none of these starts a new request.
bool AdmobController::ShowInterstitial() {
  PrimaryAdSdk* ads = sdk();
  if (!ads || !interstitial || !ads->isInterstitialLoaded(interstitial)) return false;
  ads->showInterstitial(interstitial);
  return true;
}

// Checks only that a banner was requested, not that it has finished loading.
void AdmobController::ShowBanner() {
  if (PrimaryAdSdk* ads = sdk(); ads && bannerView) ads->showBanner(bannerView);
}

// Hides without destroying: the handle stays, so ShowBanner() can bring the same banner back.
void AdmobController::HideBanner() {
  if (PrimaryAdSdk* ads = sdk(); ads && bannerView) ads->hideBanner(bannerView);
}

// Does not wait for a video. If none is loaded, it starts a request and returns, and the player
// has to ask again later. Without an SDK the request does nothing, but the line is still logged.
void AdmobController::ShowRewardBasedVideo() {
  if (rewardBasedVideo && rewardBasedVideo->isRewardedVideoLoaded()) {
    rewardBasedVideo->showRewardedVideo();
    return;
  }
  RequestRewardBasedVideo();
  log("Reward based video ad is not ready yet");
}

// ---------------------------------------------------------------- banner

void AdmobController::HandleAdLoaded() {
  // Only a screen that has a place for it keeps the banner showing.
  if (!anyObjectTagged(world(), "MainContent")) HideBanner();
  log("HandleAdLoaded event received.");
}

// Only logs, under a name that differs from the method's, which matters when searching the log.
// Another attempt needs a new RequestBanner() call.
void AdmobController::HandleAdFailedToLoad(const std::string& message) {
  log("HandleFailedToReceiveAd event received with message: " + message);
}

void AdmobController::HandleAdOpened() { log("HandleAdOpened event received"); }
void AdmobController::HandleAdClosed() { log("HandleAdClosed event received"); }
void AdmobController::HandleAdLeftApplication() { log("HandleAdLeftApplication event received"); }

// ---------------------------------------------------------------- interstitial

void AdmobController::HandleInterstitialLoaded() { log("HandleInterstitialLoaded event received."); }

// There is no retry here, so ShowInterstitial() keeps returning false until RequestInterstitial()
// is called again.
void AdmobController::HandleInterstitialFailedToLoad(const std::string& message) {
  log("HandleInterstitialFailedToLoad event received with message: " + message);
}

void AdmobController::HandleInterstitialOpened() { log("HandleInterstitialOpened event received"); }

void AdmobController::HandleInterstitialClosed() {
  log("HandleInterstitialClosed event received");
  // Destroys the ad just closed and starts loading its successor, so one may be ready by the next
  // ShowInterstitial().
  RequestInterstitial();
}

void AdmobController::HandleInterstitialLeftApplication() {
  log("HandleInterstitialLeftApplication event received");
}

// ---------------------------------------------------------------- rewarded video

void AdmobController::HandleRewardBasedVideoLoaded() {
  log("HandleRewardBasedVideoLoaded event received");
}

// No retry here either, but the next ShowRewardBasedVideo() finds nothing loaded and requests
// again.
void AdmobController::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdmobController::HandleRewardBasedVideoOpened() {
  log("HandleRewardBasedVideoOpened event received");
}

void AdmobController::HandleRewardBasedVideoStarted() {
  log("HandleRewardBasedVideoStarted event received");
}

void AdmobController::HandleRewardBasedVideoClosed() {
  // Runs whether or not the video earned a reward, so the next one starts loading as soon as this
  // one closes.
  RequestRewardBasedVideo();
  log("HandleRewardBasedVideoClosed event received");
}

void AdmobController::HandleRewardBasedVideoRewarded() {}

void AdmobController::HandleRewardBasedVideoLeftApplication() {
  log("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace game
