// The real play scene with its screens (ScreensPlay) on the app's own
// simulated ad networks (PlatformServices' AdNetwork), so
// that videos and interstitials are real cards: they finish, skip, fail or
// never fill as the mode says, they take the taps, and the game stands still
// while one is up. The clock, reachability and the other services stay the
// recording fakes of GameWorld.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/platform_services.h"
#include "runtime/platform/AdNetwork.h"
#include "tests/support/screens_play.h"

namespace game::test {

struct RealAdsPlay : ScreensPlay {
  std::unique_ptr<PlatformServices> services;

  explicit RealAdsPlay(rt::AdMode mode = rt::AdMode::Finish, float videoSeconds = 2) {
    PlatformOptions options;
    options.adsMode = std::string(rt::adModeName(mode));
    options.adSeconds = videoSeconds;
    services = std::make_unique<PlatformServices>(*world, store.get(), options);
    services->network.setOverride(true);  // the ads are online; the game asks the fake
    services->ads.setLatency(0.1f);
    platform.ads = &services->ads;
    platform.videoAds = &services->ads;
  }
  // The scene's objects go while the services they call are still there.
  ~RealAdsPlay() {
    world->unloadAll();
    services.reset();
  }

  rt::AdNetwork& ads() { return services->ads; }
  // Frames until the card is down (false when it is still up after `limit`).
  bool untilCardDown(int limit = 60 * 20) {
    return runUntil([&] { return !ads().isCardShown(); }, limit);
  }
  // Taps the card's Close (an interstitial's, or a video's once played).
  bool closeCard() {
    rt::Button* close = ads().closeButton();
    if (!close) {
      ADD_FAILURE() << "the card has no Close to tap";
      return false;
    }
    return tap(&close->object());
  }
  // Frames until a video could show (the network has started and filled).
  bool untilVideoReady(int limit = 120) {
    return runUntil([&] { return ads().canShowVideo("rewardedVideo"); }, limit);
  }
};

}  // namespace game::test
