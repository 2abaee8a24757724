// AdsCotroller: owns the banner and the interstitial that the game shows. One
// live controller per process; it survives scene loads and a later copy
// removes itself.
#pragma once

#include <string>

#include "game/core/class_wide.h"
#include "game/core/services.h"
#include "runtime/scene/World.h"

namespace game {

class AdsCotroller : public rt::Behaviour {
 public:
  std::string AndroidBannerID;
  std::string AndroidInterstitialID;
  std::string IOSBannerID = "unused-placeholder";
  std::string IOSInterstitialID = "unused-placeholder";
  static inline rt::Ref<AdsCotroller> instance;
  static inline const bool classWide = ClassWide::keep("AdsCotroller", {{"instance", instance}});
  PrimaryAdSdk::Handle bannerView = 0;
  PrimaryAdSdk::Handle interstitial = 0;
  AdRequest request;

  void awake() override;
  void start() override;
  void onDestroy() override;

  void RequestBanner();
  void RequestInterstitial();
  void HandleEventHandler();   // banner loaded: hide it
  void HandleEventHandler1();  // interstitial closed: replace and load again
  void ShowFullAds();
  void ShowBanner();
  void HideBanner();
  void Destroy();

  // An interstitial when the interstitial cooldown allows it.
  static void ShowAds(rt::World& world);
  static void ShowAds_banner();
  static void HideAds();
  static void DestroyAds();

 private:
  PrimaryAdSdk* sdk() const;
};

}  // namespace game
