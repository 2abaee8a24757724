// PlatformServices as the app builds it: the options and the settings file
// reach the services, and each service, reached through its interface, keeps
// the interface's results, listeners and argument order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/PlatformServices.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using rt::PlatformOptions;
using rt::PlatformServices;
using ShowResult = rt::VideoOutcome;

// Builds PlatformServices over a World and a PrefStore in a temporary folder, then drives it by
// stepping world frames instead of waiting in real time. Tests set options, call the services
// mostly through references to their interface types, and run frames until a callback or state
// change shows the answer. The concrete members are used directly for what these tests read or set
// beyond the interfaces, such as latency, ad mode and screen lines. Log capture starts before the
// store opens, so warnings from opening or from bad options can be checked.
class PlatformServicesTest : public ::testing::Test {
 protected:
  PlatformServicesTest() {
    world.log().setCapture(true);
    world.log().setEchoToStderr(false);
    std::string error;
    prefs = rt::PrefStore::open(folder.path(), world.log(), &error);
    EXPECT_TRUE(prefs) << error;
  }

  // The short latencies keep waits to a few frames: 0.1 s is about 6 frames at 60 per second. The
  // result must not outlive the fixture, whose store it was given by raw pointer.
  std::unique_ptr<PlatformServices> make(PlatformOptions options = {}) {
    auto s = std::make_unique<PlatformServices>(world, prefs.get(), std::move(options));
    s->ads.setLatency(0.1f);
    s->localServices.setLatency(0.1f);
    return s;
  }
  template <class Pred>
  bool runUntil(Pred done, double seconds = 10) {
    // The time is simulated: the default 10 seconds allows at most 600 frames. The condition is
    // tested before each frame and once more at the end, so it must be safe to call repeatedly,
    // and one that already holds costs no frame.
    for (int i = 0; i < int(seconds * 60) && !done(); ++i) world.frame();
    return done();
  }

  // Members are destroyed in reverse order: the store closes first, while the world's log and the
  // folder still exist.
  test::TempFolder folder;
  rt::World world;
  std::unique_ptr<rt::PrefStore> prefs;
};

TEST_F(PlatformServicesTest, TheSettingsFileFillsTheSettings) {
  std::string path = folder / "custom.ini";
  // The temporary stream closes at the end of this statement, so the text is on disk before make()
  // reads it. The unknown key is on the fourth line, hence the ":4:" expected in the log.
  std::ofstream(path) << "store_host = store.example.net\n"
                         "video_placement = bonusVideo\n"
                         "analytics_key = 00112233445566778899aabbccddeeff\n"
                         "no_such_key = 1\n";
  PlatformOptions options;
  options.settingsPath = path;
  auto s = make(options);
  const rt::Settings& g = s->settings;
  EXPECT_EQ(g.storeHost, "store.example.net");
  EXPECT_EQ(g.videoPlacement, "bonusVideo");
  EXPECT_EQ(g.analyticsKey, "00112233445566778899aabbccddeeff");
  EXPECT_EQ(g.productName, "Ringrise");
  EXPECT_EQ(g.bannerUnitId, rt::Settings{}.bannerUnitId);
  EXPECT_TRUE(world.log().contains(path + ":4: unknown key"));
  EXPECT_FALSE(fs::exists(folder / "settings.ini")) << "a named file replaces the profile's";

  // The placement of the settings is the one the video network fills.
  rt::VideoAdSdk& videoAds = s->ads;
  videoAds.initialize(g.videoGameId, true);
  EXPECT_TRUE(runUntil([&] { return videoAds.canShowVideo("bonusVideo"); }));
}

TEST_F(PlatformServicesTest, TheOptionsPickTheAdOutcomeAndLength) {
  PlatformOptions options;
  options.adsMode = "finish";
  options.adSeconds = 1;
  auto s = make(options);
  rt::VideoAdSdk& video = s->ads;
  EXPECT_TRUE(video.isSupported());
  video.initialize("1000001", true);
  ASSERT_TRUE(runUntil([&] { return video.isReady("rewardedVideo"); }));
  std::optional<ShowResult> result;
  int framesTaken = 0;
  video.show("rewardedVideo", [&](ShowResult r) { result = r; });
  // The limit of 600 frames turns a video that never ends into a failed assertion instead of a
  // hang. Counting starts after show(), so one second should take about 60 frames.
  while (!result && framesTaken < 600) {
    world.frame();
    ++framesTaken;
  }
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, ShowResult::Finished);
  EXPECT_NEAR(framesTaken, 60, 2) << "a one-second video";
}

TEST_F(PlatformServicesTest, BadOptionsAreNamedAndTheDefaultsUsed) {
  PlatformOptions options;
  options.adsMode = "sometimes";
  options.adSeconds = -3;
  auto s = make(options);
  EXPECT_EQ(s->ads.mode(), rt::AdMode::Interactive);
  EXPECT_EQ(s->ads.videoSeconds(), rt::AdNetwork::kDefaultVideoSeconds);
  EXPECT_TRUE(world.log().contains("unknown ads mode 'sometimes'"));
  EXPECT_TRUE(world.log().contains("out of range"));
}

TEST_F(PlatformServicesTest, OfflineMeansUnreachableAndNoAds) {
  PlatformOptions options;
  options.offline = true;
  auto s = make(options);
  const rt::NetworkStatus& reachability = s->network;
  EXPECT_FALSE(reachability.isReachable());
  std::string failure;
  rt::AdUnitEvents ev;
  // An empty string stands for "not called yet", so the wait below ends only on a failure that
  // carries a message.
  ev.failedToLoad = [&](const std::string& m) { failure = m; };
  rt::PrimaryAdSdk& ads = s->ads;
  auto banner = ads.createBanner("unit", 320, 50, rt::BannerEdge::Bottom, ev);
  ads.loadBanner(banner, {});
  EXPECT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_NE(failure.find("no internet"), std::string::npos);
}

TEST_F(PlatformServicesTest, VideoListenersHearEveryEventUntilRemoved) {
  // Both recorders are declared before the services, so they outlive the object that was given
  // their addresses.
  struct Recorder : rt::VideoAdListener {
    std::vector<std::string> heard;
    std::function<void()> onFinish;
    void onVideoReady(const std::string& p) override { heard.push_back("ready " + p); }
    void onVideoStarted(const std::string& p) override { heard.push_back("started " + p); }
    void onVideoFinished(const std::string& p, ShowResult r) override {
      heard.push_back("finished " + p + (r == ShowResult::Skipped ? " skipped" : " other"));
      if (onFinish) onFinish();
    }
    void onVideoError(const std::string& m) override { heard.push_back("error " + m); }
  } first, second;

  PlatformOptions options;
  options.adsMode = "skip";
  auto s = make(options);
  rt::VideoAdSdk& video = s->ads;
  video.addListener(&first);
  video.addListener(&second);
  video.addListener(&first);  // once is enough
  // The first listener removes the second while both are being told.
  first.onFinish = [&] { video.removeListener(&second); };
  video.initialize("1000001", true);
  ASSERT_TRUE(runUntil([&] { return video.canShowVideo("rewardedVideo"); }));
  std::optional<ShowResult> result;
  video.show("rewardedVideo", [&](ShowResult r) { result = r; });
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  // One more frame lets a late or repeated event reach the recorders before the lists are
  // compared.
  world.frame();
  EXPECT_EQ(*result, ShowResult::Skipped);
  std::vector<std::string> expected{"ready rewardedVideo", "started rewardedVideo",
                                    "finished rewardedVideo skipped"};
  EXPECT_EQ(first.heard, expected);
  EXPECT_EQ(second.heard, (std::vector<std::string>{"ready rewardedVideo",
                                                    "started rewardedVideo"}));
}

TEST_F(PlatformServicesTest, GameServicesSignInAndAnswerThroughTheInterface) {
  auto s = make();
  rt::GameServices& gs = s->localServices;
  int signedIn = 0;
  gs.addSignedInListener([&] { ++signedIn; });
  gs.initialize();
  EXPECT_FALSE(gs.isInitialized());
  ASSERT_TRUE(runUntil([&] { return gs.isInitialized(); }));
  EXPECT_EQ(signedIn, 1);
  gs.reportScore(5, "levels");
  gs.unlockAchievement("first_ring");
  std::optional<int64_t> loaded;
  std::string board;
  // The board name arrives as a view, so it is copied into a string that stays valid after the
  // callback. An answer without a score leaves the optional empty, and the wait then times out and
  // fails.
  gs.loadPlayerScore("levels", [&](std::string_view b, std::optional<int64_t> v) {
    board = b;
    loaded = v;
  });
  ASSERT_TRUE(runUntil([&] { return loaded.has_value(); }));
  EXPECT_EQ(board, "levels");
  EXPECT_EQ(*loaded, 5);
  gs.showAchievements();
  EXPECT_EQ(s->localServices.screenLines().size(), 1u);
  // rfind from position 0 is a prefix test: the line must start with the achievement's name, and
  // whatever follows is left open.
  EXPECT_EQ(s->localServices.screenLines()[0].rfind("first_ring", 0), 0u);
}

}  // namespace
