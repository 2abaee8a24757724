#include "game/services/demoads.h"

#include "game/ball/cameraFollow.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/rewards/reward_flags.h"

namespace game {

namespace {
bool shows(const rt::Ref<rt::SceneObject>& screen) { return screen && screen->activeInHierarchy(); }
}  // namespace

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
    if (!resultPending) clearRequestFlags();
    return;
  }
  resultPending = true;
  sdk->show(placementId, [&w](ShowResult result) { HandleShowResult(w, result); });
  if (AdTimeSpan* span = w.findObjectOfType<AdTimeSpan>()) span->ResetNextReward();
}

void demoads::HandleShowResult(rt::World& w, ShowResult result) {
  resultPending = false;
  if (result != ShowResult::Finished) {
    clearRequestFlags();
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
  if (UIManager* ui = w.findObjectOfType<UIManager>()) {
    if (shows(ui->ovrCanvas)) UIManager::isafterads = true;
    if (shows(ui->spinCanvas)) UIManager::isafterspin = true;
    if (shows(ui->storeCanvas)) cameraFollow::isRewardedvideo = true;
    if (shows(ui->shieldCanvas)) UIManager::shieldBool = true;
  }
  runRequestContinuations(w);
}

}  // namespace game
