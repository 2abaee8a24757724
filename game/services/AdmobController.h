// AdmobController: prepares a rewarded video of the primary ad SDK and writes
// every event of that SDK it hears to the debug log. At its first frame it
// takes the SDK's rewarded-video service and loads a video; its other
// operations (a top banner, an interstitial, showing them and the video) are
// there for buttons to call, and the game calls none of them.
//
// Each scene's controller is the newest `instance` (no guard against a
// second one). The rewarded-video service lives for the process: the newest
// controller's handlers replace the ones before.
#pragma once

#include "game/core/class_wide.h"
#include "game/core/services.h"
#include "runtime/scene/World.h"

namespace game {

class AdmobController : public rt::Behaviour {
 public:
  static inline rt::Ref<AdmobController> instance;
  static inline const bool classWide = ClassWide::keep("AdmobController", {{"instance", instance}});
  PrimaryAdSdk::Handle bannerView = 0;
  PrimaryAdSdk::Handle interstitial = 0;
  PrimaryAdSdk* rewardBasedVideo = nullptr;  // the SDK's service, once taken

  void awake() override;
  void start() override;
  void onDestroy() override;

  void InitRewardedVideo();
  void RequestRewardBasedVideo();
  void RequestBanner();
  void RequestInterstitial();
  // Test devices, the keyword "game", not child-directed, the extra
  // "color_bg" = "9B30FF".
  static AdRequest CreateAdRequest();
  void ShowInterstitial(PrimaryAdSdk::Handle ad);
  bool ShowInterstitial();
  void ShowBanner();
  void HideBanner();
  void ShowRewardBasedVideo();

  // ---- the SDK's events: one debug line each ----
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const std::string& message);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const std::string& message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoLeftApplication();

 private:
  PrimaryAdSdk* sdk() const;
  void log(const std::string& line);
};

}  // namespace game
