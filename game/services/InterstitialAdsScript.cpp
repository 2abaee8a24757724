/*
 * Ties one button to one video placement. The button's first state is asked from the SDK at start,
 * and a later ready event for the same placement enables it; a tap goes through ShowRewardedVideo
 * to the SDK, whose events come back through the listener methods.
 */
#include "game/services/InterstitialAdsScript.h"

namespace game {

VideoAdSdk* InterstitialAdsScript::sdk() const { return platform(world()).videoAds; }

void InterstitialAdsScript::awake() {
  if (const GameSettings* s = platform(world()).settings) {
    gameId = s->videoGameId;
    // An empty setting keeps the placement name the member already has.
    if (!s->videoPlacement.empty()) myPlacementId = s->videoPlacement;
  }
}

void InterstitialAdsScript::start() {
  VideoAdSdk* ads = sdk();
  myButton = object().getComponent<rt::Button>();
  if (rt::Button* b = myButton.get()) {
    b->setInteractable(ads && ads->isReady(myPlacementId));
    rt::Ref<InterstitialAdsScript> self(this);
    b->addListener([self] {
      if (InterstitialAdsScript* s = self.get()) s->ShowRewardedVideo();
    });
  }
  if (!ads) return;
  // Listening comes before initialize, so a ready event raised during the initialization is not
  // missed.
  ads->addListener(this);
  // Set only after a real registration, so onDestroy has nothing to undo when there was no SDK.
  listening_ = true;
  ads->initialize(gameId, true);
}

void InterstitialAdsScript::onDestroy() {
  // The SDK outlives the scene: it must not call a listener that is gone.
  if (!listening_) return;
  if (VideoAdSdk* ads = sdk()) ads->removeListener(this);
  listening_ = false;
}

void InterstitialAdsScript::ShowRewardedVideo() {
  // The result goes to the listeners; this button pays nothing for it.
  if (VideoAdSdk* ads = sdk()) ads->show(myPlacementId, {});
}

void InterstitialAdsScript::onVideoReady(const std::string& placement) {
  // The SDK reports every placement to its listeners; another placement's video must not enable
  // this button.
  if (placement != myPlacementId) return;
  if (rt::Button* b = myButton.get()) b->setInteractable(true);
}

void InterstitialAdsScript::onVideoStarted(const std::string&) {}

void InterstitialAdsScript::onVideoFinished(const std::string&, ShowResult result) {
  if (result == ShowResult::Failed) world().log().warning("The ad did not finish due to an error.");
}

void InterstitialAdsScript::onVideoError(const std::string&) {}

}  // namespace game
