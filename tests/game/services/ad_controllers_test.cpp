// AdmobController and InterstitialAdsScript on the app's simulated ad
// networks: what they ask of the SDKs, and the debug line of every event.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/class_wide.h"
#include "game/services/AdmobController.h"
#include "game/services/InterstitialAdsScript.h"
#include "game/core/platform_services.h"
#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "tests/support/fake_services.h"
#include "tests/support/temp_folder.h"

namespace game {
namespace {

using rt::AdMode;

// A World on the app's platform services, over a profile of its own.
struct AdsWorld {
  ::test::TempFolder folder;
  // Members are destroyed in reverse order, so services go first, then the prefs and the world
  // they were built over, and the folder outlasts the store opened in it.
  rt::World world;
  std::unique_ptr<rt::PrefStore> prefs;
  std::unique_ptr<PlatformServices> services;

  explicit AdsWorld(AdMode mode) {
    // Done at both ends of the fixture's life, so class-wide state such as the controller's static
    // instance does not carry over from one test to the next.
    ClassWide::resetAll();
    // logged() searches the captured log, so capture has to be on before the first event that a
    // test looks for.
    world.log().setCapture(true);
    world.log().setEchoToStderr(false);
    std::string error;
    prefs = rt::PrefStore::open(folder.path(), world.log(), &error);
    // A constructor cannot use a fatal ASSERT, so a failed open is only reported here and
    // construction goes on with a null store.
    EXPECT_TRUE(prefs) << error;
    PlatformOptions options;
    options.adsMode = std::string(rt::adModeName(mode));
    options.adSeconds = 1;
    services = std::make_unique<PlatformServices>(world, prefs.get(), options);
    services->network.setOverride(true);
    // With a delay on the answers a test can first see the state where nothing is ready, and has
    // to wait for a load with runUntil.
    services->ads.setLatency(0.1f);
    // Must come before any controller is created.
    world.provide<Platform>(&services->platform);
    world.system<rt::EventSystem>();
  }
  ~AdsWorld() {
    world.unloadAll();  // the behaviours go while the services are there
    services.reset();
    ClassWide::resetAll();
  }
  rt::AdNetwork& ads() { return services->ads; }
  // Adds a new controller on each call; the world owns it, so the reference is good only until its
  // object is destroyed. The frame run here is the one in which the rewarded video is requested,
  // so that request is already out when the caller gets the controller.
  AdmobController& controller() {
    auto& c = world.createObject("AdmobController").addComponent<AdmobController>();
    world.frame();  // its first frame
    return c;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  template <class Pred>
  bool runUntil(Pred done, int limit = 600) {
    // The condition is tested before each frame, so one that already holds costs no frames. It is
    // tested once more after the loop, so with the default limit a condition met by the 600th
    // frame still counts.
    for (int i = 0; i < limit && !done(); ++i) world.frame();
    return done();
  }
  bool logged(const std::string& line) { return world.log().contains(line); }
};

TEST(AdControllers, TheRewardedVideoIsPreparedAtTheFirstFrameAndEachEventIsLogged) {
  AdsWorld w(AdMode::Finish);
  AdmobController& c = w.controller();
  EXPECT_EQ(AdmobController::instance.get(), &c);
  ASSERT_TRUE(w.runUntil([&] { return w.ads().isRewardedVideoLoaded(); }));
  // The wait ends on the SDK's own state; one more frame gives the event time to reach the
  // controller and its log line.
  w.frames(1);
  EXPECT_TRUE(w.logged("HandleRewardBasedVideoLoaded event received"));

  c.ShowRewardBasedVideo();
  ASSERT_TRUE(w.ads().isVideoShown());
  ASSERT_TRUE(w.runUntil([&] { return !w.ads().isCardShown(); }));
  w.frames(1);
  for (const char* line : {"HandleRewardBasedVideoOpened event received",
                           "HandleRewardBasedVideoStarted event received",
                           "HandleRewardBasedVideoClosed event received"})
    EXPECT_TRUE(w.logged(line)) << line;
  // Closed asks for the next video at once.
  ASSERT_TRUE(w.runUntil([&] { return w.ads().isRewardedVideoLoaded(); }));
  // The second video is loaded but not shown: closing leads to a new request, not to another show.
  EXPECT_EQ(w.ads().rewardedShowCount(), 1);
}

TEST(AdControllers, AVideoNotReadyIsAskedForAgainAndSaysSo) {
  AdsWorld w(AdMode::NoFill);
  AdmobController& c = w.controller();
  w.frames(30);
  EXPECT_TRUE(w.logged("HandleRewardBasedVideoFailedToLoad event received with message: no fill"));
  // With nothing loaded this call shows no card; it logs the line checked next and leads to a new
  // request.
  c.ShowRewardBasedVideo();
  EXPECT_TRUE(w.logged("Reward based video ad is not ready yet"));
  EXPECT_FALSE(w.ads().isCardShown());
  // The test calls nothing on the controller after this switch, so the video that loads must come
  // from a request the controller made by itself.
  w.ads().setMode(AdMode::Finish);
  ASSERT_TRUE(w.runUntil([&] { return w.ads().isRewardedVideoLoaded(); })) << "the new request loads";
}

TEST(AdControllers, AnInterstitialClosedIsReplacedByANewOne) {
  AdsWorld w(AdMode::Finish);
  AdmobController& c = w.controller();
  EXPECT_FALSE(c.ShowInterstitial()) << "none requested yet";
  c.RequestInterstitial();
  ASSERT_TRUE(w.runUntil([&] { return w.ads().isInterstitialLoaded(c.interstitial); }));
  w.frames(1);
  EXPECT_TRUE(w.logged("HandleInterstitialLoaded event received."));
  // Closing replaces the controller's handle, so the first one is kept to compare with.
  PrimaryAdSdk::Handle first = c.interstitial;
  ASSERT_TRUE(c.ShowInterstitial());
  ASSERT_TRUE(w.ads().isInterstitialShown());
  ASSERT_TRUE(w.runUntil([&] { return !w.ads().isCardShown(); }));
  w.frames(1);
  EXPECT_TRUE(w.logged("HandleInterstitialOpened event received"));
  EXPECT_TRUE(w.logged("HandleInterstitialClosed event received"));
  EXPECT_NE(c.interstitial, first);
  // The replacement is requested without another RequestInterstitial from the test.
  EXPECT_TRUE(w.runUntil([&] { return w.ads().isInterstitialLoaded(c.interstitial); }));
}

TEST(AdControllers, TheTopBannerHidesWhenLoadedUnlessAScreenHasRoomForIt) {
  for (bool mainContent : {false, true}) {
    SCOPED_TRACE(mainContent ? "with MainContent" : "without");
    AdsWorld w(AdMode::Finish);
    rt::SceneObject* content = nullptr;
    if (mainContent) {
      content = &w.world.createObject("content");
      // Tagged before the controller exists, so the content is in place by the time the banner
      // loads.
      content->setTag("MainContent");
    }
    AdmobController& c = w.controller();
    c.RequestBanner();
    // The banner is asked to show in both passes, so when it ends up hidden without MainContent,
    // that comes from the handling of the load and not from a missing show.
    c.ShowBanner();
    ASSERT_TRUE(w.runUntil([&] { return w.ads().isBannerLoaded(c.bannerView); }));
    w.frames(1);
    EXPECT_TRUE(w.logged("HandleAdLoaded event received."));
    EXPECT_EQ(w.ads().isBannerVisible(c.bannerView), mainContent);
  }
}

// Uses recording fakes instead of AdsWorld, because the simulated network is of no use for
// comparing the fields of a request. One expected value serves all three kinds of ad.
TEST(AdControllers, EveryRequestIsBuiltAsTheControllerSays) {
  rt::World world;
  test::FakePrimaryAds fake;
  test::FakeVideoAds videos;
  GameSettings settings;
  settings.rewardedUnitId = "unit-r";
  Platform p{.ads = &fake, .videoAds = &videos, .settings = &settings};
  world.provide<Platform>(&p);
  auto& c = world.createObject("AdmobController").addComponent<AdmobController>();
  world.frame();
  c.RequestBanner();
  c.RequestInterstitial();
  const AdRequest expected{
      .testDevices = {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"},
      .keywords = {"game"},
      .tagForChildDirectedTreatment = false,
      .extras = {{"color_bg", "9B30FF"}},
  };
  // The test itself asked for two; the third is the rewarded video, requested in the controller's
  // first frame.
  ASSERT_EQ(fake.requests.size(), 3u) << "the video, the banner, the interstitial";
  for (const AdRequest& r : fake.requests) EXPECT_EQ(r, expected);
  EXPECT_EQ(fake.rewardedUnit, "unit-r");
  // A second controller is the newest instance; the first stays.
  auto& again = world.createObject("again").addComponent<AdmobController>();
  world.frame();
  EXPECT_EQ(AdmobController::instance.get(), &again);
  EXPECT_FALSE(c.isBeingDestroyed());
  // The platform, the settings and the fakes are declared after the world and so are destroyed
  // before it; unloading here ends the behaviours while those still exist.
  world.unloadAll();
}

// The video button: usable while a video is ready, shows it, pays nothing,
// and logs a failed one.
TEST(AdControllers, TheVideoButtonShowsAVideoWhenOneIsReadyAndLogsAFailure) {
  for (AdMode mode : {AdMode::Finish, AdMode::Fail}) {
    SCOPED_TRACE(rt::adModeName(mode).data());
    AdsWorld w(mode);
    rt::World& world = w.world;
    rt::Canvas& canvas = rt::Canvas::create(world, "canvas", 0);
    auto& rect = rt::RectTransform::create(world, "videoButton", &canvas.object());
    rect.setSize({300, 120});
    rect.object().addComponent<rt::Image>();
    // The script takes the Button on its own object as myButton, so the button is added first.
    rt::Button& button = rect.object().addComponent<rt::Button>();
    auto& script = rect.object().addComponent<InterstitialAdsScript>();
    world.frame();
    EXPECT_EQ(script.myButton.get(), &button);
    EXPECT_FALSE(button.interactable()) << "nothing ready yet";
    ASSERT_TRUE(w.runUntil([&] { return button.interactable(); })) << "ready: usable";
    int coins = w.prefs->getInt("coin");
    button.click();
    EXPECT_EQ(w.ads().videoShowCount(), 1);
    ASSERT_TRUE(w.runUntil([&] { return !w.ads().isCardShown(); }));
    w.frames(3);
    // One comparison covers both passes: in Finish the line must be missing, in Fail it must be
    // there.
    EXPECT_EQ(w.logged("The ad did not finish due to an error."), mode == AdMode::Fail);
    EXPECT_EQ(w.prefs->getInt("coin"), coins) << "it pays nothing";
    // Gone with its scene, it hears no more.
    world.destroy(rect.object());
    // Lets the destruction take effect before the next video is shown.
    w.frames(1);
    ASSERT_TRUE(w.runUntil([&] { return w.ads().canShowVideo("rewardedVideo"); }));
    // In the Fail pass the click has already logged the error line; without clearing it the last
    // check would find that old line.
    world.log().clearCaptured();
    // Shown straight through the SDK with the mode unchanged, so in the Fail pass this video fails
    // too, and a script still listening would log it.
    w.ads().show("rewardedVideo", {});
    EXPECT_TRUE(w.runUntil([&] { return !w.ads().isCardShown(); }));
    w.frames(2);
    EXPECT_FALSE(w.logged("The ad did not finish due to an error."));
  }
}

}  // namespace
}  // namespace game
