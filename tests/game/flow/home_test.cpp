// The home screen: the back key in each of its states, the start guard of a
// launch, and taps on its buttons, which never start play.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/platform/LocalGameServices.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

// Drives the home screen with taps and the back key, then reads which canvases show, whether the
// camera has a target and how many PlayGame events were sent. A camera target is the sign that
// play has started. The back key cases are rows of a table, each pairing a setup with the expected
// outcome, and each gets a fresh FlowWorld. Tests not about the start guard lift it by hand
// through the static canStartGame, after the world is built, because a launch begins with the
// guard in place.
struct BackCase {
  const char* name;
  std::function<void(FlowWorld&)> before;  // brings the home screen into the state
  // Checked against both the world's quit request and the "Quit" log entry, which must agree.
  bool quits;
  std::function<void(FlowWorld&)> after;   // what the key did instead
};

TEST(BackKey, DoesWhatEachHomeStateAsks) {
  const BackCase cases[] = {
      {"bare home", [](FlowWorld&) {}, true, [](FlowWorld&) {}},
      {"settings open",
       [](FlowWorld& f) {
         f.tap(f.ui().homeCanvas, "settings");
         f.frames(20);
         // Proves the setup reached its state; otherwise the key would be tested on the bare home
         // screen.
         ASSERT_TRUE(f.cam().isSetting);
       },
       false,
       [](FlowWorld& f) {
         EXPECT_FALSE(f.cam().isSetting) << "the key closes the settings";
         EXPECT_TRUE(shown(f.ui().homeCanvas));
       }},
      {"store open",
       [](FlowWorld& f) {
         f.tap(f.ui().homeCanvas, "store");
         f.frames(20);
         ASSERT_TRUE(shown(f.ui().storeCanvas));
         ASSERT_FALSE(shown(f.ui().frontCanvas));
       },
       false,
       [](FlowWorld& f) {
         EXPECT_FALSE(shown(f.ui().storeCanvas)) << "the key leaves the store";
         EXPECT_TRUE(shown(f.ui().frontCanvas));
         EXPECT_TRUE(shown(f.ui().homeCanvas));
       }},
      {"store rolling for a ball",
       [](FlowWorld& f) {
         // Coins to pay for the random ball, without which no roll would start.
         f.prefs().setInt(keys::kCoin, 100);
         f.tap(f.ui().homeCanvas, "store");
         f.frames(20);
         f.tap(f.ui().storeCanvas, "buyRandom");
         // The half-faded back button marks a running roll. No frames are spent after this, so the
         // key arrives while the ball is still being rolled.
         ASSERT_FLOAT_EQ(f.cam().storeBackBtn->color().a, 0.5f) << "the roll holds the store";
       },
       false,
       [](FlowWorld& f) {
         EXPECT_TRUE(shown(f.ui().storeCanvas)) << "no way out while the roll runs";
         EXPECT_FALSE(shown(f.ui().frontCanvas));
       }},
      {"daily gift open",
       [](FlowWorld& f) {
         f.tap(f.ui().homeCanvas, "giftButton");
         f.frames(20);
         // For this state the key must do nothing at all: the game does not quit and the gift
         // screen stays open.
         ASSERT_TRUE(shown(f.ui().rewardCanvas));
       },
       false, [](FlowWorld& f) { EXPECT_TRUE(shown(f.ui().rewardCanvas)); }},
      {"home leaving for play",
       [](FlowWorld& f) {
         // The key follows this tap directly. Target set and home canvas still showing is the
         // short state in between, where a key that looked only at the canvas would quit the game.
         f.tapEmptyHome();
         ASSERT_TRUE(f.cam().target);
         ASSERT_TRUE(shown(f.ui().homeCanvas)) << "the home screen is still on its way out";
       },
       false,
       [](FlowWorld& f) {
         // Lets the home screen finish leaving, to show that the key neither stopped nor reversed
         // the start of play.
         f.seconds(1);
         EXPECT_FALSE(shown(f.ui().homeCanvas));
         EXPECT_NE(f.ball(), nullptr) << "play goes on";
       }},
      {"during play",
       [](FlowWorld& f) {
         f.startPlay();
         ASSERT_FALSE(shown(f.ui().homeCanvas));
       },
       false,
       [](FlowWorld& f) {
         ASSERT_NE(f.ball(), nullptr);
         EXPECT_FALSE(f.ball()->isOver);
       }},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.name);
    FlowWorld f;
    SelectionScript::canStartGame = true;
    f.frames(2);
    c.before(f);
    // A failed ASSERT inside the row's lambda returns from the lambda only, so the test has to
    // stop here itself.
    if (HasFatalFailure()) return;
    // Drops what launch and setup logged, so that a "Quit" found below can only come from the key.
    f.world->log().clearCaptured();
    f.backKey();
    f.step();
    EXPECT_EQ(f.world->quitRequested(), c.quits);
    EXPECT_EQ(f.world->log().contains("Quit"), c.quits);
    c.after(f);
  }
}

TEST(StartGuard, HoldsTheHomeScreenForTheFirstSecondAndAHalfOfALaunchOnly) {
  FlowWorld f;
  // Counts the frames of the current launch; the callback below keeps it going through seconds,
  // taps and steps alike, and it is set back to 0 for the relaunch.
  int frame = 0;
  int guardLifted = -1;
  f.afterFrame = [&] {
    ++frame;
    // Only the first frame with the guard lifted is kept, as -1 stands for not seen yet.
    if (guardLifted < 0 && SelectionScript::canStartGame) guardLifted = frame;
  };
  // Half a second is about 30 frames, well inside the guard of 90, so both taps below must be
  // ignored.
  f.seconds(0.5f);
  f.tap(f.ui().homeCanvas, "settings");
  f.tap(f.ui().homeCanvas, "store");
  f.frames(2);
  EXPECT_FALSE(f.cam().isSetting) << "the settings wait too";
  EXPECT_FALSE(shown(f.ui().storeCanvas)) << "and the store";
  while (frame < 80) f.step();
  // 1.37 s is about 82 frames, some 8 short of the guard's end.
  f.tapEmptyHome();  // released 1.37 s in
  f.step();
  EXPECT_FALSE(f.cam().target) << "too early";
  // The wait starts a little past frame 80, so a limit of 30 frames reaches beyond 90 but still
  // fails if the guard is much too long.
  ASSERT_TRUE(f.runUntil([&] { return guardLifted >= 0; }, 30));
  EXPECT_NEAR(guardLifted, 90, 1) << "1.5 s after the scene's first frame";
  f.tapEmptyHome();
  EXPECT_TRUE(f.cam().target) << "a tap starts play once the guard is lifted";

  // The next load of the play scene in the same launch has no guard.
  f.seconds(1);
  f.ui().loadScene();
  // Two frames are far fewer than 90, so a guard that came back with the reload would still block
  // the tap below.
  f.frames(2);
  // The reloaded scene must start without a target, or the check after the tap would prove
  // nothing.
  ASSERT_FALSE(f.cam().target);
  f.tapEmptyHome();
  EXPECT_TRUE(f.cam().target) << "no guard after a reload";

  // A new launch has it again.
  f.relaunch();
  // Both values start over, so the frame number found below is measured from the new launch.
  frame = 0;
  guardLifted = -1;
  f.frames(2);
  f.tapEmptyHome();
  EXPECT_FALSE(f.cam().target) << "a new launch waits again";
  // Waits from almost the first frame this time, hence a larger limit than in the first launch.
  ASSERT_TRUE(f.runUntil([&] { return guardLifted >= 0; }, 120));
  EXPECT_NEAR(guardLifted, 90, 1);
}

TEST(HomeButtons, ATapOnAButtonNeverStartsPlay) {
  // The names are looked up under the home canvas, and each button gets its own world so that a
  // screen opened by one cannot cover the next.
  for (const char* name : {"settings", "leaderboard", "achievement", "share", "store",
                           "giftButton", "wheelButton", "winBall"}) {
    SCOPED_TRACE(name);
    FlowWorld f;
    SelectionScript::canStartGame = true;
    f.frames(2);
    f.tap(f.ui().homeCanvas, name);
    // Long enough for a wrongly started play to have taken the home screen away, which the last
    // check would then notice.
    f.frames(40);
    EXPECT_FALSE(f.cam().target);
    EXPECT_EQ(f.countEvents("PlayGame"), 0);
    EXPECT_TRUE(shown(f.ui().homeCanvas));
  }
}

TEST(HomeButtons, TheSettingsPanelTakesTapsAndATapBesideItOnlyClosesIt) {
  FlowWorld f;
  SelectionScript::canStartGame = true;
  f.frames(2);
  f.tap(f.ui().homeCanvas, "settings");
  f.frames(30);
  ASSERT_TRUE(f.cam().isSetting);
  // The switch is static and may hold either value here, so the test compares with what it was and
  // not with a fixed one.
  const bool vibrate = UIManager::isVibrate;
  f.tap(f.ui().homeCanvas, "vibrate");
  EXPECT_NE(UIManager::isVibrate, vibrate);
  EXPECT_TRUE(f.cam().isSetting) << "a switch keeps the panel open";
  // The same tap is made twice: with the panel open it only closes it, and the next one, with the
  // panel gone, starts play.
  f.tapEmptyHome();
  f.frames(2);
  EXPECT_FALSE(f.cam().isSetting);
  EXPECT_FALSE(f.cam().target) << "the tap closed the panel and started nothing";
  f.tapEmptyHome();
  EXPECT_TRUE(f.cam().target);
}

// The leaderboards and achievements screens of the local game services, up
// over the home screen: a tap inside the screen is the screen's, Close takes
// it away, and only then does a tap on empty space start play.
TEST(HomeButtons, ATapOnAGameServicesScreenStartsNoPlay) {
  for (const char* name : {"leaderboard", "achievement"}) {
    SCOPED_TRACE(name);
    FlowWorld f;
    rt::LocalGameServices services(*f.world, "");  // in memory
    // Replaces the platform's game services, so that the buttons open this object's screens.
    f.platform.gameServices = &services;
    SelectionScript::canStartGame = true;
    f.frames(2);
    // Signing in takes some frames, and the buttons are tapped only once it is done.
    f.seconds(0.5f);  // signed in
    ASSERT_TRUE(services.isSignedIn());
    f.tap(f.ui().homeCanvas, name);
    ASSERT_TRUE(services.isScreenShown());
    rt::SceneObject* card = test::findUnder(services.screenRoot(), "Card");
    ASSERT_NE(card, nullptr);
    // The background, a heading and a list row are each tapped, since a tap on any of them could
    // fall through to the empty space of the home screen behind.
    for (const char* part : {"Card", "Title", "Row0"}) {
      SCOPED_TRACE(part);
      f.tap(*test::findUnder(card, part));
      f.frames(40);
      EXPECT_FALSE(f.cam().target);
      EXPECT_EQ(f.countEvents("PlayGame"), 0);
      EXPECT_TRUE(shown(f.ui().homeCanvas));
      EXPECT_TRUE(services.isScreenShown());
    }
    f.tap(services.closeButton()->object());
    // Time for a tap that leaked through Close to show up as a start of play.
    f.frames(2);
    EXPECT_FALSE(services.isScreenShown());
    EXPECT_FALSE(f.cam().target) << "Close starts nothing";
    f.tapEmptyHome();
    EXPECT_TRUE(f.cam().target);
    // `services` is destroyed before `f`, as it was declared later, so the platform must let go of
    // the pointer first.
    f.platform.gameServices = nullptr;
  }
}

TEST(HomeButtons, ASecondTapWhileTheHomeScreenLeavesStartsNothingMore) {
  FlowWorld f;
  SelectionScript::canStartGame = true;
  f.frames(2);
  f.tapEmptyHome();
  ASSERT_TRUE(f.cam().target);
  // Five frames into the exit the home screen is still leaving, so the second tap lands in between
  // home and play.
  f.frames(5);
  f.tapEmptyHome();
  // The exit is over after this second, so a start or a jump caused by the second tap would have
  // shown by now.
  f.seconds(1);
  EXPECT_EQ(f.countEvents("PlayGame"), 1) << "one start of play";
  ASSERT_NE(f.ball(), nullptr);
  EXPECT_EQ(f.ball()->hitCount, 0) << "no jump either";
}

}  // namespace
}  // namespace game
