// InterstitialAdsScript: a video button of the video-ad SDK that is complete
// in itself and pays nothing. At its first frame it takes the button of its
// own object (when there is one), makes it usable exactly while the
// placement has a video ready, shows the placement when tapped, listens to
// the SDK and starts it in test mode. A video that fails is logged; nothing
// else is done with a result.
#pragma once

#include <string>

#include "game/core/services.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"

namespace game {

class InterstitialAdsScript : public rt::Behaviour, public VideoAdListener {
 public:
  std::string gameId;
  std::string myPlacementId = "rewardedVideo";
  rt::Ref<rt::Button> myButton;

  void awake() override;
  void start() override;
  void onDestroy() override;
  void ShowRewardedVideo();

  // ---- the SDK's listener ----
  void onVideoReady(const std::string& placement) override;
  void onVideoStarted(const std::string& placement) override;
  void onVideoFinished(const std::string& placement, ShowResult result) override;
  void onVideoError(const std::string& message) override;

 private:
  VideoAdSdk* sdk() const;
  bool listening_ = false;
};

}  // namespace game
