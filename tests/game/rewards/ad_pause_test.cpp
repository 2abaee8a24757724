// A full-screen ad stands the game still, as a phone does while an ad takes
// the screen over: what the ad covered is there when it closes. The real
// play scene and its screens on the real simulated ad networks.
#include <gtest/gtest.h>

#include "game/services/AdsCotroller.h"
#include "game/autoplay/screen_reading.h"
#include "tests/game/rewards/real_ads_play.h"

namespace game {
namespace {

using rt::AdMode;

rt::Image* continueButton(UIManager& ui) {
  rt::SceneObject* countdown = ui.fillAlrt ? &ui.fillAlrt->object() : nullptr;
  rt::SceneObject* parent = countdown ? countdown->parent() : nullptr;
  rt::SceneObject* button = parent ? parent->parent() : nullptr;
  return button ? button->getComponent<rt::Image>() : nullptr;
}

// The interstitial of the game over opens in the frame the ball breaks, over
// the break and before the fail screen. A player who takes ten seconds to
// close it still sees the break, then the fail screen with its whole
// countdown, and can continue.
TEST(AdPause, AnInterstitialAtADeathLeavesTheFailScreenAndItsCountdownForAfter) {
  for (AdMode mode : {AdMode::Interactive, AdMode::Finish}) {
    SCOPED_TRACE(rt::adModeName(mode).data());
    test::RealAdsPlay p(mode, 1);
    p.load();
    AdsCotroller* ads = AdsCotroller::instance.get();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(p.ads().isInterstitialLoaded(ads->interstitial));
    BallController* ball = p.startPlay();
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(p.dieOnTheNextRing());
    ASSERT_TRUE(p.ads().isInterstitialShown()) << "the game over shows one";
    UIManager& ui = p.ui();
    rt::Image& countdown = *ui.fillAlrt;
    const float atDeath = countdown.fillAmount();
    const int64_t deathFrame = p.world->time().frameCount;
    EXPECT_EQ(atDeath, 1.0f);
    EXPECT_FALSE(isShown(ui.ovrCanvas));

    if (mode == AdMode::Interactive) {
      p.frames(10 * 60);
      ASSERT_TRUE(p.ads().isInterstitialShown()) << "it waits for its Close";
      EXPECT_FALSE(isShown(ui.ovrCanvas)) << "nothing went on behind it";
      EXPECT_EQ(countdown.fillAmount(), atDeath);
      ASSERT_TRUE(p.closeCard());
    }
    ASSERT_TRUE(p.untilCardDown());
    EXPECT_EQ(p.world->time().frameCount, deathFrame) << "no game frame ran under the card";
    EXPECT_EQ(countdown.fillAmount(), atDeath) << "the countdown is where it was";

    // The fail screen comes 0.8 s of game after the death, with the whole
    // countdown still to run.
    ASSERT_TRUE(p.runUntil([&] { return isShown(ui.ovrCanvas); }, 120));
    EXPECT_NEAR(double(p.world->time().frameCount - deathFrame), 48, 2);
    EXPECT_GT(countdown.fillAmount(), 0.97f);
    ASSERT_NE(continueButton(ui), nullptr);
    EXPECT_EQ(continueButton(ui)->color().a, 1.0f);

    // And the continue's own video stands the countdown still as well.
    p.frames(30);
    ASSERT_TRUE(p.untilVideoReady());
    const float asked = countdown.fillAmount();
    ASSERT_TRUE(p.tap(&continueButton(ui)->object()));  // a press and a release: two frames
    ASSERT_TRUE(p.ads().isVideoShown());
    EXPECT_NEAR(countdown.fillAmount(), asked - 0.02f, 0.001f) << "the tap's own frames only";
    const float underTheVideo = countdown.fillAmount();
    if (mode == AdMode::Interactive) {
      p.frames(3 * 60);  // the countdown alone lasts 1.7 s
      ASSERT_TRUE(p.closeCard());
    }
    ASSERT_TRUE(p.untilCardDown());
    EXPECT_EQ(countdown.fillAmount(), underTheVideo);
    ASSERT_TRUE(p.runUntil([&] { return !ball->isOver; }, 10)) << "the video continued the run";
  }
}

// A skipped continue video gives no continue, and takes no time from it:
// the countdown goes on from where it stood.
TEST(AdPause, ASkippedContinueVideoTakesNoTimeFromTheCountdown) {
  test::RealAdsPlay p(AdMode::Skip, 1);
  p.load();
  p.ads().setMode(AdMode::NoFill);  // no interstitial at the death this time
  BallController* ball = p.startPlay();
  ASSERT_NE(ball, nullptr);
  ASSERT_TRUE(p.dieOnTheNextRing());
  UIManager& ui = p.ui();
  ASSERT_TRUE(p.runUntil([&] { return isShown(ui.ovrCanvas); }, 120));
  p.ads().setMode(AdMode::Skip);
  ASSERT_TRUE(p.untilVideoReady());
  p.frames(40);
  rt::Image& countdown = *ui.fillAlrt;
  ASSERT_TRUE(p.tap(&continueButton(ui)->object()));
  ASSERT_TRUE(p.ads().isVideoShown());
  const float before = countdown.fillAmount();
  ASSERT_TRUE(p.untilCardDown());
  p.frames(3);
  EXPECT_TRUE(ball->isOver) << "no continue for a skipped video";
  EXPECT_TRUE(isShown(ui.ovrCanvas));
  EXPECT_NEAR(countdown.fillAmount(), before - 0.03f, 0.001f) << "three frames of countdown";
  EXPECT_EQ(continueButton(ui)->color().a, 1.0f) << "still time to try again";
}

}  // namespace
}  // namespace game
