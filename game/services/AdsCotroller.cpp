/*
 * Keeps one banner and one interstitial ready and shows or hides them when asked. The ids are read
 * in awake, and start then publishes the controller in the shared instance and requests both ads.
 * A loaded banner is hidden until something shows it, and a closed interstitial is replaced by a
 * freshly loading one. The static calls reach the live controller through that instance and do
 * nothing ad-related when there is none.
 */
#include "game/services/AdsCotroller.h"

#include "game/core/play_events.h"

namespace game {

PrimaryAdSdk* AdsCotroller::sdk() const { return platform(world()).ads; }

void AdsCotroller::awake() {
  AdsCotroller* live = instance.get();
  // The instance is only set in start, so here it still names an earlier controller, if one lives.
  // That one keeps its ads and this object goes.
  if (live && live != this) world().destroy(object());
  if (const GameSettings* s = platform(world()).settings) {
    AndroidBannerID = s->bannerUnitId;
    AndroidInterstitialID = s->interstitialUnitId;
  }
}

void AdsCotroller::start() {
  world().dontDestroyOnLoad(object());
  instance = this;
  // Both requests use the unit ids, so awake must have copied them from the settings first.
  RequestBanner();
  RequestInterstitial();
}

void AdsCotroller::onDestroy() {
  // Only the controller that the instance still names releases its ads here; the end of another
  // copy leaves the live one's banner and interstitial alone.
  if (instance.get() == this) Destroy();
}

void AdsCotroller::RequestBanner() {
  PrimaryAdSdk* ads = sdk();
  if (!ads) return;
  rt::Ref<AdsCotroller> self(this);
  AdEvents events;
  // The callback asks its Ref on each call instead of holding a raw pointer, so a load that
  // completes after the controller has gone does nothing.
  events.loaded = [self] {
    if (AdsCotroller* c = self.get()) c->HandleEventHandler();
  };
  bannerView = ads->createBanner(AndroidBannerID, 320, 50, AdPosition::Bottom, std::move(events));
  ads->loadBanner(bannerView, AdRequestBuilder().Build());
}

void AdsCotroller::RequestInterstitial() {
  PrimaryAdSdk* ads = sdk();
  if (!ads) return;
  rt::Ref<AdsCotroller> self(this);
  AdEvents events;
  events.closed = [self] {
    if (AdsCotroller* c = self.get()) c->HandleEventHandler1();
  };
  interstitial = ads->createInterstitial(AndroidInterstitialID, std::move(events));
  // The request is kept in a member because HandleEventHandler1 loads each replacement
  // interstitial with it.
  request = AdRequestBuilder().Build();
  ads->loadInterstitial(interstitial, request);
}

void AdsCotroller::HandleEventHandler() {
  if (PrimaryAdSdk* ads = sdk()) ads->hideBanner(bannerView);
}

void AdsCotroller::HandleEventHandler1() {
  PrimaryAdSdk* ads = sdk();
  if (!ads) return;
  // A destroyed interstitial cannot load again: a new one for the same unit
  // takes its place and loads with the kept request.
  ads->destroyInterstitial(interstitial);
  rt::Ref<AdsCotroller> self(this);
  AdEvents events;
  // The new ad needs its own closed handler: it is what keeps the chain going, each close
  // preparing the next interstitial.
  events.closed = [self] {
    if (AdsCotroller* c = self.get()) c->HandleEventHandler1();
  };
  interstitial = ads->createInterstitial(AndroidInterstitialID, std::move(events));
  ads->loadInterstitial(interstitial, request);
}

void AdsCotroller::ShowFullAds() {
  PrimaryAdSdk* ads = sdk();
  // An interstitial that is still loading is skipped, not queued: the call shows nothing and the
  // ad stays for a later one.
  if (ads && ads->isInterstitialLoaded(interstitial)) ads->showInterstitial(interstitial);
}

void AdsCotroller::ShowBanner() {
  if (PrimaryAdSdk* ads = sdk()) ads->showBanner(bannerView);
}

void AdsCotroller::HideBanner() {
  if (PrimaryAdSdk* ads = sdk()) ads->hideBanner(bannerView);
}

void AdsCotroller::Destroy() {
  PrimaryAdSdk* ads = sdk();
  if (!ads) return;
  if (bannerView) ads->destroyBanner(bannerView);
  if (interstitial) ads->destroyInterstitial(interstitial);
  // Zero means no ad. Clearing both handles lets DestroyAds be followed by onDestroy without
  // destroying the same ads twice.
  bannerView = interstitial = 0;
}

void AdsCotroller::ShowAds(rt::World& world) {
  const PlayEvents& events = playEvents(world);
  // The fallback is false, so with nobody to answer for the cooldown no interstitial is shown and
  // the cooldown is not restarted.
  if (!ask(events.adCooldownOver, false)) return;
  if (AdsCotroller* c = instance.get()) c->ShowFullAds();
  // The cooldown restarts whether or not an interstitial had loaded.
  raise(events.restartAdCooldown);
}

void AdsCotroller::ShowAds_banner() {
  if (AdsCotroller* c = instance.get()) c->ShowBanner();
}

void AdsCotroller::HideAds() {
  if (AdsCotroller* c = instance.get()) c->HideBanner();
}

void AdsCotroller::DestroyAds() {
  if (AdsCotroller* c = instance.get()) c->Destroy();
}

}  // namespace game
