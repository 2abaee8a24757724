// Analytics in a real play session: "PlayGame" when the home screen closes,
// "LevelFails" at a game over, "LevelClear" at the landing after the last
// ring; and the Analytics behaviour's app activations on the social SDK.
#include <gtest/gtest.h>

#include <functional>

#include "game/services/Analytics.h"
#include "tests/support/screens_play.h"

namespace game {
namespace {

using Events = std::vector<std::string>;

// Compares the whole event list after each stage, so an event that is early, doubled or out of
// order fails as surely as a missing one.
TEST(Analytics, APlaySessionLogsPlayGameLevelFailsAndLevelClearWhenTheyHappen) {
  test::ScreensPlay s;
  s.load();
  EXPECT_TRUE(s.analytics.events.empty()) << "nothing on the home screen";

  BallController* ball = s.startPlay();
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(s.analytics.events, Events{"PlayGame"});

  s.frames(60);
  ASSERT_TRUE(s.dieOnTheNextRing());
  EXPECT_EQ(s.analytics.events, (Events{"PlayGame", "LevelFails"})) << "at the game over";

  // Continue by video and climb to the top.
  ASSERT_TRUE(s.runUntil([&] { return s.ui().ovrCanvas->activeSelf(); }, 120));
  s.frames(30);
  // The object to tap is reached from the fill image, two parents up.
  rt::SceneObject* next = s.ui().fillAlrt->object().parent()->parent();
  ASSERT_TRUE(s.tap(next));
  // The fake video ends only when the test delivers a result; Finished is what lets the run
  // continue.
  ASSERT_TRUE(s.videoAds.deliver(ShowResult::Finished));
  ASSERT_TRUE(s.runUntil([&] { return !ball->isOver; }, 60));
  s.frames(60);
  ASSERT_TRUE(s.climbToTheTop());
  EXPECT_EQ(s.analytics.events.size(), 2u) << "the ball still falls to the base";

  rt::SceneObject* confetti = s.camera().object().child(3);
  // Allows up to 1200 frames for the fall, and stops at the first frame with a third event, so the
  // confetti is checked at that very moment.
  ASSERT_TRUE(s.runUntil([&] { return s.analytics.events.size() == 3; }, 20 * 60));
  EXPECT_EQ(s.analytics.events.back(), "LevelClear");
  EXPECT_TRUE(confetti->activeSelf()) << "logged at the landing";
}

// Keeps the completion callback instead of calling it, so a test chooses when initialisation ends.
// The initialized flag is separate: a test sets it before calling initDone, as the behaviour may
// ask for it.
struct FakeSocial : SocialSdk {
  bool initialized = false;
  int activations = 0;
  std::function<void()> initDone;
  void initialize(std::function<void()> done) override { initDone = std::move(done); }
  bool isInitialized() const override { return initialized; }
  void activateApp() override { ++activations; }
};

TEST(Analytics, ActivatesTheAppOnceTheSocialSdkIsUpAndAtEveryResume) {
  test::GameWorld g;
  FakeSocial social;
  g.platform.social = &social;
  g.world->createObject("Analytics").addComponent<Analytics>();
  // Initialisation starts as soon as the component is added, with no frame run. Fatal, because
  // calling an empty std::function further down would throw.
  ASSERT_TRUE(social.initDone);
  g.world->setApplicationPaused(false);
  EXPECT_EQ(social.activations, 0) << "not before the SDK is up";
  social.initialized = true;
  social.initDone();
  EXPECT_EQ(social.activations, 1);
  g.world->setApplicationPaused(true);
  EXPECT_EQ(social.activations, 1) << "going to the background is no activation";
  g.world->setApplicationPaused(false);
  EXPECT_EQ(social.activations, 2);
}

// The SDK still holds the callback after its behaviour is destroyed, so the callback must cope
// with the behaviour being gone, even though the SDK now reports itself initialised.
TEST(Analytics, AnInitialisationAnsweredAfterTheBehaviourWentDoesNothing) {
  test::GameWorld g;
  FakeSocial social;
  g.platform.social = &social;
  rt::SceneObject& o = g.world->createObject("Analytics");
  o.addComponent<Analytics>();
  g.world->destroy(o);
  g.frames(1);
  social.initialized = true;
  social.initDone();
  EXPECT_EQ(social.activations, 0);
}

}  // namespace
}  // namespace game
