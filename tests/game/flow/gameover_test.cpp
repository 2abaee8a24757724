// Game over on the real play scene: what the fail screen says, its countdown,
// the continue by video and the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/physics/RigidBody.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

// Runs the death path of the play scene from a tap to start, through some rings and a wall, to the
// fail screen, then takes each way out of it: letting the countdown end, a video watched, skipped
// or failed, and the restart. The fixture holds one FlowWorld and brings it to the fail screen
// through dieAfter, so each test begins where the screen has just appeared. Times are measured by
// counting frames at 60 a second, with one frame of tolerance. Score, vibration and the
// after-video flag are static in UIManager and outlive a scene load.
constexpr int kFailScreenDelay = 48;  // 0.8 s
constexpr int kCountdownFrames = 100;  // 1 in steps of 0.01

// A level of ten rings with no spikes: three passes make 30%.
struct Fail : ::testing::Test {
  FlowWorld f{3};

  // Has to be set before play starts, since the percentage is taken from it: 3 of 10 rings read
  // 30%, and a fourth makes 40.
  void SetUp() override { f.ui().circleCount = 10; }

  // Starts, passes `rings` rings and dies on the next; the frame count from
  // the death to the fail screen goes to `delay`.
  void dieAfter(int rings, int* delay = nullptr) {
    f.startPlay();
    // An ASSERT that fails in a helper only leaves that helper, so the caller has to ask after
    // each call whether to go on.
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < rings; ++i) {
      f.passTheRingAbove();
      ASSERT_FALSE(HasFatalFailure());
    }
    f.dieOnAWall();
    ASSERT_FALSE(HasFatalFailure());
    int frames = 0;
    // The comma expression counts a frame and still yields false, so `frames` ends as the number
    // of checks made before the screen showed. The limit of 120 is well above the expected 48.
    ASSERT_TRUE(f.runUntil([&] { return shown(f.ui().ovrCanvas) || (++frames, false); }, 120));
    if (delay) *delay = frames;
  }
  rt::Image& continueFace() {
    return *f.control(f.ui().ovrCanvas, "continue").getComponent<rt::Image>();
  }
  // The player taps the fail screen's continue.
  void tapContinue() { f.tap(f.ui().ovrCanvas, "continue"); }
  // Looks the ball up anew on each call and takes a missing one as not revived. A cleared isOver
  // alone is not enough: the body must be active again too.
  bool revived() {
    BallController* b = f.ball();
    return b && !b->isOver && b->body()->activeSelf();
  }
};

class FailScreen : public Fail, public ::testing::WithParamInterface<bool> {};

TEST_P(FailScreen, SaysHowFarThePlayerGot) {
  const bool vibrate = GetParam();
  // Static, so it is set for both rows and not left to what an earlier test stored.
  UIManager::isVibrate = vibrate;
  // The stored best is far above what three rings score, so the label must show it unchanged; the
  // run of 3 clears makes the later reset to 0 visible.
  f.prefs().setInt(keys::kHighScore, 1234);
  f.prefs().setInt(keys::kClearsInARow, 3);
  int delay = -1;
  dieAfter(3, &delay);
  ASSERT_FALSE(HasFatalFailure());
  UIManager& ui = f.ui();

  EXPECT_NEAR(delay, kFailScreenDelay, 1) << "the fail screen follows the death";
  // Exactly one call of 15 is expected with the switch on; other vibrations of the run may be in
  // the list as well. With it off the list must be empty.
  EXPECT_EQ(std::count(f.vibrator.calls.begin(), f.vibrator.calls.end(), 15), vibrate ? 1 : 0);
  if (!vibrate) {
    EXPECT_TRUE(f.vibrator.calls.empty()) << "the switch is off";
  }
  EXPECT_EQ(f.countEvents("LevelFails"), 1);
  EXPECT_EQ(f.ads.interstitialsShown, 1);
  EXPECT_EQ(f.prefs().getInt(keys::kClearsInARow), 0) << "the run of clears is broken";

  ASSERT_GT(UIManager::currentScore, 0);
  EXPECT_EQ(ui.totalScore->text(), std::to_string(UIManager::currentScore));
  EXPECT_EQ(ui.totalScore1->text(), std::to_string(UIManager::currentScore));
  EXPECT_EQ(ui.highScoreTxt->text(), "BEST : 1234");
  EXPECT_EQ(ui.lvlPercentage->text(), "30% COMPLETED");
  EXPECT_EQ(ui.ovrCrntTxt->text(), "3");
  EXPECT_EQ(ui.ovrNxtTxt->text(), "4");
  // The fail screen's copy of the level bar is found by position, as the third child beside the
  // level number. Reordering those children in the scene breaks this lookup.
  auto* copy = ui.ovrCrntTxt->object().parent()->child(2)->getComponent<rt::Image>();
  EXPECT_FLOAT_EQ(copy->fillAmount(), ui.fillLvlImage->getComponent<rt::Image>()->fillAmount());
  // Without this, two empty bars would pass the comparison above.
  EXPECT_GT(copy->fillAmount(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Vibration, FailScreen, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "On" : "Off"; });

TEST_F(Fail, TheCountdownDimsTheContinueWhenItRunsOut) {
  dieAfter(1);
  ASSERT_FALSE(HasFatalFailure());
  int framesLeft = 0;
  // Full alpha means the continue is still open, so the count stops at the first dimmed frame: 1 /
  // 0.01 gives 100 frames, half of the limit.
  ASSERT_TRUE(f.runUntil([&] { return continueFace().color().a != 1.0f || (++framesLeft, false); },
                         200));
  EXPECT_NEAR(framesLeft, kCountdownFrames, 1);
  EXPECT_FLOAT_EQ(continueFace().color().a, 0.2f);
  // Not compared with exactly 0, as repeated float steps of 0.01 may end slightly below it.
  EXPECT_LE(f.ui().fillAlrt->fillAmount(), 0.0f);

  tapContinue();
  f.frames(5);
  EXPECT_EQ(f.videoAds.shows, 0) << "too late for a continue";
  // Rules out that the tap was taken and merely answered with the offline message.
  EXPECT_EQ(f.popupCount("No Internet"), 0);
  EXPECT_FALSE(revived());
  EXPECT_TRUE(shown(f.ui().ovrCanvas));
}

TEST_F(Fail, AFinishedVideoContinuesInPlaceForEachDeath) {
  dieAfter(3);
  ASSERT_FALSE(HasFatalFailure());
  // The reference is kept through the revival on purpose: a continue brings back this same ball
  // and does not rebuild the level.
  BallController& ball = *f.ball();
  const rt::Vec3 deadAt = ball.transform().position();
  const int score = UIManager::currentScore;
  const float progress = ball.prcntage;

  tapContinue();
  ASSERT_EQ(f.videoAds.shows, 1);
  // This tap requests a video of its own, whose result is delivered further down, after the ball
  // is already alive.
  tapContinue();  // a second tap while the first video loads
  // The video plays longer than the countdown runs.
  f.frames(kCountdownFrames + 30);
  EXPECT_FLOAT_EQ(continueFace().color().a, 0.2f);
  EXPECT_FALSE(revived()) << "nothing before the video's result";
  ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
  f.step();
  EXPECT_TRUE(revived()) << "the frame after the video";
  EXPECT_NEAR(ball.transform().position().x, deadAt.x, 1e-4f);
  EXPECT_NEAR(ball.transform().position().z, deadAt.z, 1e-4f);
  // Height gets a wider tolerance than x and z, because a frame of play has already run since the
  // result came.
  EXPECT_NEAR(ball.transform().position().y, deadAt.y, 0.1f) << "where it died";
  EXPECT_EQ(ball.prcntage, progress);
  EXPECT_EQ(UIManager::currentScore, score);
  int closing = 0;
  ASSERT_TRUE(f.runUntil([&] { return !shown(f.ui().ovrCanvas) || (++closing, false); }, 60));
  // The count starts after the revival was seen, and 0.3 s at 60 frames a second is 18 frames.
  EXPECT_NEAR(closing, 18, 1) << "the screen goes 0.3 s later";

  // The second tap's video comes too: the ball lives on, once.
  ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
  f.frames(30);
  EXPECT_TRUE(revived());
  EXPECT_FALSE(shown(f.ui().ovrCanvas));
  // A flag left set here would carry over into the next death, as it is static.
  EXPECT_FALSE(UIManager::isafterads);

  // Play goes on from there.
  f.passTheRingAbove();
  ASSERT_FALSE(HasFatalFailure());
  // Progress goes on from the 30 held at the death: the fourth ring of ten makes 40.
  EXPECT_EQ(ball.prcntage, 40);

  // A second death has its own countdown and its own continue.
  f.dieOnAWall();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(f.runUntil([&] { return shown(f.ui().ovrCanvas); }, 120));
  EXPECT_FLOAT_EQ(f.ui().fillAlrt->fillAmount(), 1.0f);
  EXPECT_FLOAT_EQ(continueFace().color().a, 1.0f) << "the new countdown is full";
  EXPECT_EQ(f.ads.interstitialsShown, 1) << "the interstitial's cooldown holds the second";
  // Taken as a baseline, so the check below asks for one more video whatever the two earlier taps
  // added.
  int shows = f.videoAds.shows;
  tapContinue();
  ASSERT_EQ(f.videoAds.shows, shows + 1);
  ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
  f.step();
  EXPECT_TRUE(revived());
}

TEST_F(Fail, ASkippedOrFailedVideoPaysNothing) {
  dieAfter(2);
  ASSERT_FALSE(HasFatalFailure());
  // Both results are tried on one fail screen, so the second round also shows that a video without
  // reward leaves the continue usable. The few frames spent per round stay far below the 100 of
  // the countdown.
  for (ShowResult result : {ShowResult::Skipped, ShowResult::Failed}) {
    int shows = f.videoAds.shows;
    tapContinue();
    ASSERT_EQ(f.videoAds.shows, shows + 1);
    ASSERT_TRUE(f.videoAds.deliver(result));
    f.frames(3);
    EXPECT_FALSE(revived());
    EXPECT_TRUE(shown(f.ui().ovrCanvas)) << "the fail screen stays";
    EXPECT_FALSE(UIManager::isafterads);
  }
  EXPECT_EQ(f.coins(), 0);
}

TEST_F(Fail, RestartZeroesTheRunScoreAndRebuildsTheLevel) {
  f.prefs().setInt(keys::kHighScore, 5);
  dieAfter(3);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_GT(UIManager::currentScore, 0);
  // Read after the death, when the run may already have raised the best score above the stored 5.
  // The restart must keep this value.
  const int best = f.prefs().getInt(keys::kHighScore);
  // A change in this count is how the test sees that the scene was loaded again.
  const int loads = f.world->sceneLoadCount();
  f.tap(f.ui().ovrCanvas, "restart");
  EXPECT_TRUE(shown(f.ui().fadeIn));
  int waited = 0;
  ASSERT_TRUE(
      f.runUntil([&] { return f.world->sceneLoadCount() != loads || (++waited, false); }, 60));
  // 0.25 s at 60 frames a second is 15 frames; a load right at the tap would give about 0 and cut
  // the fade short.
  EXPECT_NEAR(waited, 15, 1) << "0.25 s behind the fade";
  f.step();

  // The score is static and was above 0 before the tap, so the scene load alone would not clear
  // it.
  EXPECT_EQ(UIManager::currentScore, 0);
  EXPECT_EQ(f.prefs().getInt(keys::kRestarts), 1);
  EXPECT_EQ(f.prefs().getInt(keys::kLevel), 3) << "the same level again";
  EXPECT_EQ(f.prefs().getInt(keys::kHighScore), best);
  EXPECT_EQ(f.gameServices.reports.end(),
            std::find_if(f.gameServices.reports.begin(), f.gameServices.reports.end(),
                         [](auto& r) { return r.first == "leaderboard_levels"; }))
      << "a restart is no new level";
  // Fetched again because the reload replaced the scene, and with it the UIManager used before.
  UIManager& ui = f.ui();
  EXPECT_TRUE(shown(ui.homeCanvas));
  EXPECT_FALSE(shown(ui.ovrCanvas));
  EXPECT_FALSE(f.cam().target) << "the home screen waits for a tap";
  EXPECT_EQ(f.rings().size(), 5u) << "a fresh tower";
  EXPECT_FALSE(ui.isLevelClear || ui.canTap);

  // Playing once more shows that the new ball carries neither the three hits nor the death of the
  // last run.
  f.startPlay();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(f.ball(), nullptr);
  EXPECT_EQ(f.ball()->hitCount, 0);
  EXPECT_FALSE(f.ball()->isOver);
}

}  // namespace
}  // namespace game
