// The simulated ad networks: every answer comes later on the main loop, each
// mode gives its outcome, the overlays show, block taps and take their
// buttons, and banners and interstitials load after the latency.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/PlatformQueue.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/runtime/platform/services_fixture.h"

namespace {

using rt::AdMode;
using rt::AdNetwork;
using rt::VideoOutcome;

// The fixture registers this placement, and the event strings below spell it out in full, as in
// "ready rewardedVideo", so both must change together.
constexpr const char* kPlacement = "rewardedVideo";

// Every time limit in these tests follows from two values set in the constructor: a latency of
// 0.25 s and a video of 2 s. Change either and the expected windows, countdown texts and waits
// below have to move with it.
class AdNetworkTest : public test::ServicesFixture {
 protected:
  // The reference can be bound here because world belongs to the base fixture, which is built
  // before this class's members.
  AdNetworkTest() : ads(world.system<AdNetwork>()) {
    ads.setLatency(0.25f);
    ads.setVideoSeconds(2);
    ads.addVideoPlacement(kPlacement);
  }

  // Starts the video network and waits until the placement has filled.
  void videoReady() {
    // Ready takes two latencies, one for the start and one for the fill, so about 0.5 s of frames
    // have run when this helper returns. It also leaves the mode on Interactive, and a test that
    // wants another mode sets it afterwards.
    ads.initialize("1000001", true);
    ads.setMode(AdMode::Interactive);
    // secondsUntil gives a negative number when the condition never held. A failed ASSERT returns
    // from this helper only, so the calling test still runs on.
    ASSERT_GE(secondsUntil([&] { return ads.canShowVideo(kPlacement); }), 0);
  }

  // Shows a video; the outcome lands in `outcome` and is never set inside show().
  void show() {
    // Counting the results as well as keeping the last one lets a test notice a second answer. The
    // check after the call expects a count of zero, so a test that shows twice must set results
    // back to 0 first.
    ads.show(kPlacement, [this](VideoOutcome o) {
      outcome = o;
      ++results;
    });
    EXPECT_EQ(results, 0) << "the result must not arrive inside the call that asked";
  }

  // An observer that writes down every event it hears.
  void observe() {
    rt::VideoObserver o;
    o.ready = [this](const std::string& p) { events.push_back("ready " + p); };
    o.started = [this](const std::string& p) { events.push_back("started " + p); };
    // The outcome is written as the enum's integer value, and the mode test builds its expected
    // string with the same conversion.
    o.finished = [this](const std::string& p, VideoOutcome r) {
      events.push_back("finished " + p + " " + std::to_string(int(r)));
    };
    o.error = [this](const std::string& m) { events.push_back("error " + m); };
    ads.addVideoObserver(o);
  }

  AdNetwork& ads;
  // Empty means that no result has come, which no outcome value could say. Tests read it only
  // after results has gone above zero.
  std::optional<VideoOutcome> outcome;
  int results = 0;
  std::vector<std::string> events;
};

// ---------------------------------------------------------------- the queue

TEST_F(AdNetworkTest, QueuedTasksRunOnALaterFrameInUnscaledTime) {
  // The owner passed to post() is just an identity for cancelOwner(); the second argument is the
  // delay in seconds.
  auto& queue = world.system<rt::PlatformQueue>();
  int ran = 0;
  world.setTimeScale(0);  // a paused game still hears its platform
  queue.post(this, 0, [&] { ++ran; });
  queue.post(this, 0.5f, [&] { ran += 10; });
  EXPECT_EQ(ran, 0);
  world.frame();
  EXPECT_EQ(ran, 1);
  // One frame plus 0.45 s is about 0.47 s, still short of the 0.5 s delay. The next 0.1 s takes it
  // to about 0.57 s, so the second task adds its 10 and ran goes from 1 to 11.
  advance(0.45);
  EXPECT_EQ(ran, 1);
  advance(0.1);
  EXPECT_EQ(ran, 11);

  // A cancelled task that ran anyway would set ran to -1, so the unchanged 11 two frames later
  // shows that it was dropped.
  queue.post(this, 0, [&] { ran = -1; });
  queue.cancelOwner(this);
  frames(2);
  EXPECT_EQ(ran, 11);
  EXPECT_EQ(queue.pendingCount(), 0u);
}

// ---------------------------------------------------------------- video modes

struct ModeCase {
  AdMode mode;
  // No value means that show() must never be answered. The test then takes its early return, and
  // earliest and latest are not looked at.
  std::optional<VideoOutcome> expected;
  double earliest, latest;  // seconds after show() when the result may arrive
  bool cardShown;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of ModeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << rt::adModeName(c.mode); }

class VideoModeTest : public AdNetworkTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(VideoModeTest, TheModeDecidesTheOutcomeAndItArrivesLater) {
  const ModeCase& c = GetParam();
  videoReady();
  observe();
  // The placement has already filled in Interactive mode, so the case tests what show() makes of
  // the mode and not whether a fill arrived.
  ads.setMode(c.mode);
  show();
  EXPECT_EQ(ads.videoShowCount(), 1);
  // Checked before any frame runs, so the card must go up, or stay away, inside the call to show()
  // itself.
  EXPECT_EQ(ads.isVideoShown(), c.cardShown);
  // The limit of 10 s is well past the longest video here. Running into it is the expected end for
  // NoFill and a failure for the other modes.
  double took = secondsUntil([&] { return results > 0; }, 10);
  if (!c.expected) {
    EXPECT_LT(took, 0) << "no fill must give no result";
    EXPECT_FALSE(ads.canShowVideo(kPlacement));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "error no fill");
    return;
  }
  ASSERT_GE(took, 0) << "no result arrived";
  EXPECT_EQ(*outcome, *c.expected);
  EXPECT_GE(took, c.earliest);
  EXPECT_LE(took, c.latest);
  EXPECT_FALSE(ads.isVideoShown()) << "the card is down when the result arrives";
  // A few more frames give a duplicate result the chance to show itself.
  frames(3);
  EXPECT_EQ(results, 1) << "exactly one result";
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "finished rewardedVideo " + std::to_string(int(*c.expected)));
}

// The Finish window starts at the 2 s video length and leaves 0.1 s, about six frames, for the
// answer to travel. Fail puts up no card and has to answer within 0.05 s, about three frames.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoModeTest,
    ::testing::Values(ModeCase{AdMode::Finish, VideoOutcome::Finished, 2.0, 2.1, true},
                      ModeCase{AdMode::Skip, VideoOutcome::Skipped, 0.5, 0.6, true},
                      ModeCase{AdMode::Fail, VideoOutcome::Failed, 0.0, 0.05, false},
                      ModeCase{AdMode::NoFill, std::nullopt, 0, 0, false}),
    [](const ::testing::TestParamInfo<ModeCase>& p) {
      // This becomes part of the test's name, so every mode name must be unique and made of
      // letters, digits or underscores.
      return std::string(rt::adModeName(p.param.mode));
    });

// Matching is exact: the round trip holds for AdMode::Finish while "Finish" with a capital is
// refused, so the names differ from the enumerators' spelling at least in case.
TEST_F(AdNetworkTest, ModeNamesRoundTripAndUnknownOnesAreRefused) {
  for (AdMode m : {AdMode::Interactive, AdMode::Finish, AdMode::Skip, AdMode::Fail, AdMode::NoFill})
    EXPECT_EQ(rt::parseAdMode(rt::adModeName(m)), m);
  EXPECT_FALSE(rt::parseAdMode("Finish"));
  EXPECT_FALSE(rt::parseAdMode(""));
}

TEST_F(AdNetworkTest, NoVideoBeforeTheNetworkHasStartedAndFilled) {
  observe();
  EXPECT_FALSE(ads.canShowVideo(kPlacement));
  // Asking too early is still answered: the callback gets Failed on a later frame, so a caller
  // waiting for its result is not left hanging.
  show();
  ASSERT_GE(secondsUntil([&] { return results > 0; }, 1), 0);
  EXPECT_EQ(*outcome, VideoOutcome::Failed);

  ads.initialize("1000001", false);
  EXPECT_FALSE(ads.canShowVideo(kPlacement));
  double took = secondsUntil([&] { return ads.canShowVideo(kPlacement); });
  // Two latencies of 0.25 s make 0.5 s. The tiny allowance absorbs rounding in the sum of frame
  // times.
  EXPECT_GE(took, 0.5 - 1e-6) << "start, then fill, each after the latency";
  EXPECT_EQ(events.back(), "ready rewardedVideo");
  EXPECT_FALSE(ads.canShowVideo("otherPlacement"));
}

TEST_F(AdNetworkTest, APlacementFillsAgainAfterAShow) {
  videoReady();
  ads.setMode(AdMode::Skip);
  show();
  ASSERT_GE(secondsUntil([&] { return results > 0; }), 0);
  // A show uses up the fill. The next one comes without another initialize() call, so the network
  // asks for it by itself.
  EXPECT_FALSE(ads.canShowVideo(kPlacement));
  EXPECT_GE(secondsUntil([&] { return ads.canShowVideo(kPlacement); }), 0);
}

// ---------------------------------------------------------------- interactive

TEST_F(AdNetworkTest, InteractiveSkipButtonGivesSkipped) {
  videoReady();
  show();
  // Thirty frames are half a second, well inside the 2 s video, so Skip is on offer while Close is
  // not.
  frames(30);
  ASSERT_TRUE(ads.skipButton());
  EXPECT_FALSE(ads.closeButton()) << "no Close before the end";
  tapOn(ads.skipButton()->object());
  EXPECT_FALSE(ads.isCardShown());
  ASSERT_GE(secondsUntil([&] { return results > 0; }, 1), 0);
  EXPECT_EQ(*outcome, VideoOutcome::Skipped);
}

TEST_F(AdNetworkTest, InteractiveWaitingThenCloseGivesFinished) {
  videoReady();
  show();
  // The label is looked up on each call and the steps of the lookup are not checked, so this may
  // be called only while the card is up.
  auto countdown = [&] {
    return ads.cardRoot()->findChild("Countdown")->getComponent<rt::Text>()->text();
  };
  EXPECT_EQ(countdown(), "Reward in 2 s");
  // With 1.5 s of 2 s gone, 0.5 s remains and the label says 1: the countdown rounds up. Close is
  // refused until the video has ended.
  advance(1.5);
  EXPECT_EQ(countdown(), "Reward in 1 s");
  EXPECT_FALSE(ads.pressClose());
  advance(10);  // a person may take their time: the video waits for Close
  EXPECT_EQ(results, 0);
  EXPECT_FALSE(ads.skipButton()) << "nothing left to skip";
  EXPECT_EQ(countdown(), "Reward earned");
  ASSERT_TRUE(ads.pressClose());
  EXPECT_EQ(results, 0) << "not inside the press either";
  ASSERT_GE(secondsUntil([&] { return results > 0; }, 1), 0);
  EXPECT_EQ(*outcome, VideoOutcome::Finished);
}

// A card takes the screen over as an ad does on a phone: the game runs no
// frame until it has gone, and the card keeps time by frames of its own.
TEST_F(AdNetworkTest, TheGameStandsStillWhileACardIsUp) {
  // The updates counter shows whether game frames ran, and ring() shows whether delayed calls did.
  // Both have to stand still under a card.
  struct Game : rt::Behaviour {
    int updates = 0;
    bool rang = false;
    void update() override { ++updates; }
    void ring() { rang = true; }
  };
  auto& game = world.createObject("Game").addComponent<Game>();
  videoReady();
  auto countdown = [&] {
    return ads.cardRoot()->findChild("Countdown")->getComponent<rt::Text>()->text();
  };
  for (AdMode mode : {AdMode::Interactive, AdMode::Finish}) {
    ads.setMode(mode);
    // On the second pass the placement has been used by the first show, so this waits for it to
    // fill again.
    ASSERT_GE(secondsUntil([&] { return ads.canShowVideo(kPlacement); }), 0);
    game.rang = false;
    // Due after 0.1 s, this would ring long before the 90 frames below are over if the game's
    // clock were running.
    game.invoke(&Game::ring, 0.1f);
    // show() expects no earlier result, and the first pass has left one behind.
    results = 0;
    show();
    // Taken after show() returns, so that the game frames run while waiting for the fill are not
    // counted.
    const int updates = game.updates;
    const rt::Time before = world.time();
    // Frames run under a card are counted here and not in the game's frameCount, so the two
    // together tell where each frame went.
    const int64_t paused = world.pausedFrameCount();
    frames(90);  // 1.5 s of the card's frames
    EXPECT_EQ(game.updates, updates) << adModeName(mode);
    EXPECT_EQ(world.time().frameCount, before.frameCount);
    EXPECT_EQ(world.time().unscaledTime, before.unscaledTime);
    EXPECT_FALSE(game.rang) << "a delayed call waits with the game";
    EXPECT_EQ(world.pausedFrameCount() - paused, 90);
    // The card has used 1.5 s of its 2 s, and the 0.5 s left is shown as 1.
    EXPECT_EQ(countdown(), "Reward in 1 s") << "the card's clock is its own frames";
    if (mode == AdMode::Interactive) {
      // This brings the card's time to 2.5 s, past the end of the video, so Close is accepted. In
      // Finish mode the card goes away without a press.
      advance(1);
      ASSERT_TRUE(ads.pressClose());
    } else {
      ASSERT_GE(secondsUntil([&] { return !ads.isCardShown(); }, 1), 0);
    }
    // Taking the card down does not run a game frame by itself, so the outcome is still waiting at
    // this point.
    EXPECT_EQ(world.time().frameCount, before.frameCount);
    EXPECT_EQ(results, 0);
    world.frame();  // the first game frame after the card
    EXPECT_EQ(results, 1) << "the outcome arrives with the game's first frame";
    EXPECT_EQ(world.time().frameCount, before.frameCount + 1);
    EXPECT_EQ(game.updates, updates + 1);
    // The delayed call was held and not lost: it rings once the game's time moves again.
    EXPECT_GE(secondsUntil([&] { return game.rang; }, 1), 0);
  }
}

TEST_F(AdNetworkTest, TheCardTakesTapsMeantForTheGameBelow) {
  rt::Canvas& game = rt::Canvas::create(world, "GameCanvas", 0);
  rt::RectTransform& area = rt::RectTransform::create(world, "JumpArea", &game.object());
  // The button fills the whole canvas, so a tap anywhere would reach it if the overlay let it
  // through.
  area.stretchToParent();
  area.object().addComponent<rt::Image>();
  int gameTaps = 0;
  area.object().addComponent<rt::Button>().addListener([&] { ++gameTaps; });

  videoReady();
  show();
  frames(2);
  tapAt({540, 1700});
  EXPECT_EQ(gameTaps, 0);
  EXPECT_TRUE(world.system<rt::EventSystem>().isControlSelected())
      << "the overlay counts as a control, so a tap on it is no jump";
  EXPECT_TRUE(ads.isVideoShown());

  ASSERT_TRUE(ads.pressSkip());
  frames(2);
  // The same point as the blocked tap. That it counts now shows that the overlay stopped the first
  // tap and that the tap had not simply missed the button.
  tapAt({540, 1700});
  EXPECT_EQ(gameTaps, 1);
}

TEST_F(AdNetworkTest, TheBackKeyBelongsToTheCardWhileItIsUp) {
  struct BackWatcher : rt::Behaviour {
    int backs = 0;
    // Counted in update(), which does not run under a card, so backs grows only when the game
    // itself gets to see the key.
    void update() override { backs += world().input().backReleased ? 1 : 0; }
  };
  auto& watcher = world.createObject("Game").addComponent<BackWatcher>();
  auto pressBack = [&] {
    world.input().backReleased = true;
    world.frame();
  };
  videoReady();
  show();
  frames(2);
  pressBack();  // playing: swallowed, the video goes on
  EXPECT_TRUE(ads.isVideoShown());
  // Three seconds take the card past its 2 s video, which turns the back key from ignored into a
  // close with the reward.
  advance(3);
  pressBack();  // played to the end: back closes it with the reward
  EXPECT_FALSE(ads.isVideoShown());
  EXPECT_EQ(watcher.backs, 0);
  ASSERT_GE(secondsUntil([&] { return results > 0; }, 1), 0);
  EXPECT_EQ(*outcome, VideoOutcome::Finished);
  pressBack();
  EXPECT_EQ(watcher.backs, 1) << "without a card the game has its back key";
}

// ---------------------------------------------------------------- interstitials

TEST_F(AdNetworkTest, AnInterstitialLoadsAfterTheLatencyShowsAndClosesLater) {
  std::vector<std::string> seen;
  rt::AdUnitEvents ev;
  // These callbacks hold references to seen, which is declared first and lives until the test
  // ends.
  ev.loaded = [&] { seen.push_back("loaded"); };
  ev.opened = [&] { seen.push_back("opened"); };
  ev.closed = [&] { seen.push_back("closed"); };
  ev.failedToLoad = [&](const std::string& m) { seen.push_back("failed " + m); };
  AdNetwork::Handle ad = ads.createInterstitial("sim-interstitial-0001", ev);

  ads.loadInterstitial(ad);
  EXPECT_FALSE(ads.isInterstitialLoaded(ad));
  double took = secondsUntil([&] { return ads.isInterstitialLoaded(ad); });
  // An interstitial needs one latency and no initialize() call, unlike the video placement, which
  // waits for the start and then the fill.
  EXPECT_GE(took, 0.25 - 1e-6);
  EXPECT_EQ(seen, std::vector<std::string>{"loaded"});

  ads.showInterstitial(ad);
  EXPECT_TRUE(ads.isInterstitialShown());
  EXPECT_EQ(seen.size(), 1u) << "opened comes later";
  EXPECT_FALSE(ads.isInterstitialLoaded(ad)) << "one show per load";
  advance(5);  // interactive: it waits for its Close button
  EXPECT_TRUE(ads.isInterstitialShown());
  ASSERT_TRUE(ads.closeButton());
  // The tap goes through the event system as a player's would, so it also checks that the button
  // can be reached on the overlay.
  tapOn(ads.closeButton()->object());
  EXPECT_FALSE(ads.isInterstitialShown());
  frames(1);
  // One game frame after the card has gone, both events must have been heard, with opened before
  // closed.
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opened", "closed"}));
  EXPECT_EQ(ads.interstitialShowCount(), 1);

  // The first show used up the load, so this one is refused with a log line and the show count
  // stays as it was.
  ads.showInterstitial(ad);  // not loaded again: refused
  EXPECT_FALSE(ads.isInterstitialShown());
  EXPECT_TRUE(world.log().contains("shown before it loaded"));
}

TEST_F(AdNetworkTest, FinishModeClosesAnInterstitialByItself) {
  bool closed = false;
  rt::AdUnitEvents ev;
  ev.closed = [&] { closed = true; };
  ads.setMode(AdMode::Finish);
  AdNetwork::Handle ad = ads.createInterstitial("unit", ev);
  ads.loadInterstitial(ad);
  ASSERT_GE(secondsUntil([&] { return ads.isInterstitialLoaded(ad); }), 0);
  ads.showInterstitial(ad);
  // Nothing presses a button here: in Finish mode the card has to go within 3 s and still report
  // closed.
  EXPECT_GE(secondsUntil([&] { return closed; }, 3), 0);
  EXPECT_FALSE(ads.isCardShown());
}

TEST_F(AdNetworkTest, LoadsFailWithoutFillOrWithoutInternet) {
  struct Case {
    AdMode mode;
    bool online;
    std::string message;
  } cases[] = {{AdMode::NoFill, true, "no fill"},
               {AdMode::Fail, true, "internal error"},
               {AdMode::Finish, false, "network error: no internet connection"}};
  for (const Case& c : cases) {
    ads.setMode(c.mode);
    // The lambda refers to an element of cases, which lives to the end of the test, and the
    // setReachability() call after the loop replaces it.
    ads.setReachability([&c] { return c.online; });
    std::string failure;
    bool loaded = false;
    rt::AdUnitEvents ev;
    ev.loaded = [&] { loaded = true; };
    ev.failedToLoad = [&](const std::string& m) { failure = m; };
    AdNetwork::Handle ad = ads.createInterstitial("unit", ev);
    ads.loadInterstitial(ad);
    // Waiting for the failure also means that the callback runs while failure and loaded still
    // exist, since both end with this pass of the loop.
    EXPECT_GE(secondsUntil([&] { return !failure.empty(); }, 2), 0);
    EXPECT_EQ(failure, c.message);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(ads.isInterstitialLoaded(ad));
  }
  bool online = false;
  ads.setReachability([&] { return online; });
  ads.initialize("1000001", false);
  advance(2);  // started and filled, but offline: still no video
  EXPECT_FALSE(ads.canShowVideo(kPlacement));
  online = true;
  // No frame runs between the switch and this check, so canShowVideo() asks for reachability on
  // each call and does not keep an old answer.
  EXPECT_TRUE(ads.canShowVideo(kPlacement));
}

// ---------------------------------------------------------------- banners

TEST_F(AdNetworkTest, ABannerLoadsLaterAndShowsAsAStripAtItsEdge) {
  int loaded = 0;
  rt::AdUnitEvents ev;
  ev.loaded = [&] { ++loaded; };
  AdNetwork::Handle banner = ads.createBanner("sim-banner-0001", 320, 50, rt::BannerEdge::Bottom, ev);
  ads.showBanner(banner);  // asked to show before it has loaded: shows once loaded
  ads.loadBanner(banner);
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(ads.isBannerVisible(banner));
  // Both the loaded event and the earlier wish to show are settled by the same load, so the banner
  // is visible as soon as the event has come.
  EXPECT_GE(secondsUntil([&] { return loaded > 0; }), 0.25 - 1e-6);
  ASSERT_TRUE(ads.isBannerVisible(banner));

  rt::Rect r = ads.bannerStrip(banner)->getComponent<rt::RectTransform>()->worldRect();
  // The canvas has 3 units to a dp here: 320 gives 960 and 50 gives 150. The strip is centred at
  // 540, half of the 1080-wide canvas, and y counts up from the bottom edge.
  EXPECT_NEAR(r.width, 960, 0.01);   // 320 dp
  EXPECT_NEAR(r.height, 150, 0.01);  // 50 dp
  EXPECT_NEAR(r.y, 0, 0.01);
  EXPECT_NEAR(r.center().x, 540, 0.01);

  ads.hideBanner(banner);
  EXPECT_FALSE(ads.isBannerVisible(banner));
  // Hiding keeps the loaded advert, so showing it again needs no new load and takes effect at
  // once.
  ads.showBanner(banner);
  EXPECT_TRUE(ads.isBannerVisible(banner));
  // A destroyed handle can still be asked about; the queries answer false.
  ads.destroyBanner(banner);
  EXPECT_FALSE(ads.isBannerVisible(banner));
  EXPECT_FALSE(ads.isBannerLoaded(banner));
}

TEST_F(AdNetworkTest, ASmartBannerAtTheTopSpansTheCanvas) {
  world.screen().width = 1440;  // a wider window: the canvas is wider than 1080
  // A width of 0 asks for a strip as wide as the canvas, and an empty set of events is allowed.
  AdNetwork::Handle banner = ads.createBanner("unit", 0, 50, rt::BannerEdge::Top, {});
  ads.loadBanner(banner);
  ads.showBanner(banner);
  ASSERT_GE(secondsUntil([&] { return ads.isBannerVisible(banner); }), 0);
  auto* strip = ads.bannerStrip(banner)->getComponent<rt::RectTransform>();
  // The size is read from the strip's own canvas, so the check holds for whatever width the window
  // gives.
  rt::Vec2 canvasSize = strip->canvas()->size();
  rt::Rect r = strip->worldRect();
  EXPECT_NEAR(r.width, canvasSize.x, 0.01);
  EXPECT_NEAR(r.y + r.height, canvasSize.y, 0.01);

  // Framed as an advert at this width too: the card inset in the frame, the
  // badge at its left, the button at its right, the line between them.
  auto rectOf = [&](rt::SceneObject* parent, const char* name) {
    // A missing child is reported by its name and gives an empty rectangle, so the checks that
    // follow fail without a null pointer being followed.
    rt::SceneObject* o = parent ? parent->findChild(name) : nullptr;
    EXPECT_NE(o, nullptr) << name;
    return o ? o->getComponent<rt::RectTransform>()->worldRect() : rt::Rect{};
  };
  rt::SceneObject* card = ads.bannerStrip(banner)->findChild("Card");
  rt::Rect c = rectOf(ads.bannerStrip(banner), "Card");
  EXPECT_GT(c.x, r.x);
  EXPECT_LT(c.x + c.width, r.x + r.width);
  // The card may lose less than 20 units of width to the frame, both sides together.
  EXPECT_GT(c.width, r.width - 20);
  rt::Rect badge = rectOf(card, "Badge"), line = rectOf(card, "Label"), button = rectOf(card, "Action");
  EXPECT_GT(badge.x, c.x);
  // Neighbours may touch but not overlap, from left to right: badge, line, button.
  EXPECT_LE(badge.x + badge.width, line.x);
  EXPECT_LE(line.x + line.width, button.x);
  EXPECT_LT(button.x + button.width, c.x + c.width);
}

TEST_F(AdNetworkTest, ABannerDestroyedWhileLoadingHearsNothing) {
  int heard = 0;
  rt::AdUnitEvents ev;
  ev.loaded = [&] { ++heard; };
  ev.failedToLoad = [&](const std::string&) { ++heard; };
  AdNetwork::Handle banner = ads.createBanner("unit", 320, 50, rt::BannerEdge::Bottom, ev);
  ads.loadBanner(banner);
  ads.destroyBanner(banner);
  // One second is four times the latency, so a load that had survived the destroy would have
  // reported by now.
  advance(1);
  EXPECT_EQ(heard, 0);
  ads.showBanner(banner);
  EXPECT_TRUE(world.log().contains("unknown banner"));
}

// ---------------------------------------------------------------- rewarded (primary)

TEST_F(AdNetworkTest, TheRewardedServiceRewardsOnlyAFinishedVideo) {
  // The two lists differ only in "rewarded": a skipped video still opens, starts and closes.
  struct Case {
    AdMode mode;
    std::vector<std::string> expected;
  } cases[] = {{AdMode::Finish, {"loaded", "opened", "started", "rewarded", "closed"}},
               {AdMode::Skip, {"loaded", "opened", "started", "closed"}}};
  for (const Case& c : cases) {
    std::vector<std::string> seen;
    rt::AdUnitEvents ev;
    ev.loaded = [&] { seen.push_back("loaded"); };
    ev.opened = [&] { seen.push_back("opened"); };
    ev.started = [&] { seen.push_back("started"); };
    ev.rewarded = [&] { seen.push_back("rewarded"); };
    ev.closed = [&] { seen.push_back("closed"); };
    // Set anew on each pass, because the callbacks refer to a seen that ends with the pass.
    ads.setRewardedVideoEvents(ev);
    ads.setMode(c.mode);
    // The test makes no initialize() call: the rewarded video loads without one.
    ads.loadRewardedVideo({}, "sim-rewarded-0001");
    ASSERT_GE(secondsUntil([&] { return ads.isRewardedVideoLoaded(); }), 0);
    ads.showRewardedVideo();
    EXPECT_TRUE(ads.isVideoShown());
    EXPECT_FALSE(ads.isRewardedVideoLoaded());
    // Closed is the last event in both lists, so once it has been heard the whole sequence can be
    // compared.
    ASSERT_GE(secondsUntil([&] { return !seen.empty() && seen.back() == "closed"; }, 5), 0);
    EXPECT_EQ(seen, c.expected) << rt::adModeName(c.mode);
  }
  EXPECT_EQ(ads.rewardedShowCount(), 2);
}

TEST_F(AdNetworkTest, InitializeAnswersOnALaterFrame) {
  int done = 0;
  ads.initialize([&] { ++done; });
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(ads.isInitialized());
  world.frame();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(ads.isInitialized());
  // A second call is answered too, and again on a later frame although the network is already
  // running, so callers can rely on one order of events.
  ads.initialize([&] { ++done; });
  EXPECT_EQ(done, 1);
  world.frame();
  EXPECT_EQ(done, 2);
}

}  // namespace
