/*
 * Loads, reloads and swaps registered scenes, then checks which objects, delayed calls and
 * routines are left. SetUp registers builders under indices 0 and 1, and a load runs the matching
 * builder on the world. A reload or an allowed async load is followed by a frame before its result
 * is read, whereas loadSceneNow can be checked at once.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace rt::test {
namespace {

// Gives a scene both kinds of pending work, a delayed call to bump and an endless routine, so that
// a reload has something to drop.
struct Counter : Behaviour {
  int value = 0;
  void bump() { ++value; }
  StepRoutine loop() {
    for (;;) {
      co_await NextFrame();
      ++value;
    }
  }
};

struct ScenesTest : ::testing::Test {
  Timeline log;  // outlives the world, whose teardown still records
  World world;
  int builds = 0;
  void SetUp() override {
    world.registerScene(0, "loading", [this](World& w) {
      w.createObject("loadingThing").addComponent<Recorder>(&log, "loading");
    });
    world.registerScene(1, "play", [this](World& w) {
      ++builds;
      auto& c = w.createObject("counter").addComponent<Counter>();
      // Five seconds are 300 frames, more than any test here runs, so the call stays pending and
      // can be counted.
      c.invoke(&Counter::bump, 5.0f);
      c.startRoutine(c.loop());
    });
  }
};

TEST_F(ScenesTest, ReloadDropsObjectsAndTheirPendingWorkButKeepsSurvivors) {
  SceneObject& keeper = world.createObject("keeper");
  auto& kept = keeper.addComponent<Counter>();
  // Without this mark the keeper would go with the other objects when the scene is reloaded.
  world.dontDestroyOnLoad(keeper);
  world.loadSceneNow(1);
  // Nothing is scheduled on this counter, so 7 can only change if the object is rebuilt or reset.
  kept.value = 7;
  Ref<SceneObject> counter(world.find("counter"));
  ASSERT_TRUE(counter);
  world.frame();
  EXPECT_EQ(world.pendingCallCount(), 1u);
  EXPECT_EQ(world.runningRoutineCount(), 1u);

  world.reloadActiveScene();
  world.frame();
  EXPECT_FALSE(counter) << "the old scene's objects are gone";
  EXPECT_EQ(builds, 2);
  EXPECT_NE(world.find("counter"), nullptr) << "the new scene has its own";
  EXPECT_EQ(world.pendingCallCount(), 1u) << "only the new scene's call remains";
  EXPECT_EQ(world.runningRoutineCount(), 1u);
  EXPECT_EQ(kept.value, 7);
  EXPECT_EQ(world.find("keeper"), &keeper);
}

TEST_F(ScenesTest, GameTimeIsNotResetByAReload) {
  world.loadSceneNow(1);
  for (int i = 0; i < 60; ++i) world.frame();
  world.reloadActiveScene();
  world.frame();
  // 60 frames before the reload and one after make 61/60 s; a clock reset by the reload would be
  // near zero.
  EXPECT_NEAR(world.time().time, 61.0 / 60.0, 1e-4);
}

TEST_F(ScenesTest, AsyncLoadHoldsAtExactlyPointNineUntilAllowed) {
  world.loadSceneNow(0);
  auto load = world.loadSceneAsync(1);
  // Activation is held back before the first frame, otherwise that frame could already switch
  // scenes.
  load->allowSceneActivation = false;
  EXPECT_EQ(load->progress(), 0.9f);  // nothing to prepare: loaded at once
  for (int i = 0; i < 5; ++i) {
    world.frame();
    EXPECT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(world.activeBuildIndex(), 0);
  }
  load->allowSceneActivation = true;
  world.frame();
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(world.activeBuildIndex(), 1);
  EXPECT_EQ(world.find("loadingThing"), nullptr);
  // Switching to scene 1 tears down the loading scene's object, so its destroy hook is the newest
  // entry.
  EXPECT_EQ(log.back(), "loading:destroy");
}

TEST_F(ScenesTest, AsyncLoadWithAPrepareStepIsLoadedAtTheEndOfItsFrame) {
  int prepared = 0;
  // The last argument is the prepare step, kept apart from the builder so that it can run while
  // activation is still held.
  world.registerScene(2, "heavy", [](World& w) { w.createObject("heavyThing"); },
                      [&prepared](World&) { ++prepared; });
  world.loadSceneNow(0);
  auto load = world.loadSceneAsync(2);
  load->allowSceneActivation = false;
  EXPECT_EQ(load->progress(), 0.0f);
  EXPECT_EQ(prepared, 0);
  world.frame();
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(load->progress(), 0.9f);
  EXPECT_EQ(world.find("heavyThing"), nullptr);
  load->allowSceneActivation = true;
  world.frame();
  // Activation runs the builder without preparing a second time.
  EXPECT_EQ(prepared, 1);
  EXPECT_TRUE(load->isDone());
  EXPECT_NE(world.find("heavyThing"), nullptr);
}

TEST_F(ScenesTest, UnknownTemplateOrSceneIsLoggedNotFatal) {
  // Capturing makes the messages searchable, and the echo is off to keep expected warnings out of
  // the test output.
  world.log().setCapture(true);
  world.log().setEchoToStderr(false);
  EXPECT_EQ(world.instantiate("nope/none"), nullptr);
  world.loadScene(42);
  world.frame();
  EXPECT_TRUE(world.log().contains("no template named \"nope/none\""));
  EXPECT_TRUE(world.log().contains("no scene with build index 42"));
}

}  // namespace
}  // namespace rt::test
