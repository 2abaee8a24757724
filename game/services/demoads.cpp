#include "game/services/demoads.h"

#include "game/core/play_events.h"

namespace game {

void demoads::awake() {
  if (const GameSettings* s = platform(world()).settings) {
    gameId = s->videoGameId;
    if (!s->videoPlacement.empty()) placementId = s->videoPlacement;
  }
}

void demoads::start() {
  VideoAdSdk* sdk = platform(world()).videoAds;
  if (sdk && sdk->isSupported()) sdk->initialize(gameId, false);
}

void demoads::ShowAd() {
  rt::World& w = world();
  VideoAdSdk* sdk = platform(w).videoAds;
  if (!sdk || !sdk->canShowVideo(placementId)) {
    // Nothing to show: no result will come of this request, and the cooldown
    // stays. A request left set would be paid by whatever video finishes
    // next; only one that a shown video's result will still answer stays.
    if (!resultPending) raise(playEvents(w).clearVideoRequests);
    return;
  }
  resultPending = true;
  sdk->show(placementId, [&w](ShowResult result) { HandleShowResult(w, result); });
  raise(playEvents(w).restartAdCooldown);
}

void demoads::HandleShowResult(rt::World& w, ShowResult result) {
  resultPending = false;
  const PlayEvents& events = playEvents(w);
  if (result != ShowResult::Finished) {
    raise(events.clearVideoRequests);
    if (result == ShowResult::Failed)
      w.log().error("Video failed to show");
    else
      w.log().warning("The player skipped the video - DO NOT REWARD!");
    return;
  }
  w.log().info("all done video");
  // Each test stands on its own: one video may pay several offers. The
  // screen routes come first, so a continuation that opens a screen does not
  // also trigger that screen's route for the same video.
  raise(events.payShownScreen);
  raise(events.payVideoRequests);
}

}  // namespace game
