#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "recorder.h"
#include "tests/support/case_names.h"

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

// A call that would break a running frame, made from a behaviour's update:
// the message names the safe call; the process stops where misuse stops it
// (debug builds), and otherwise the call is refused (or waits for the end of
// the frame) and the frame goes on.
struct MidFrameCall {
  const char* name;
  std::function<void(World&)> call;
  const char* message;
  friend void PrintTo(const MidFrameCall& c, std::ostream* os) { *os << c.name; }
};

struct Caller : Behaviour {
  std::function<void(World&)> call;
  bool updatedAfterCall = false;
  void update() override {
    if (!call) return;
    auto once = std::exchange(call, nullptr);
    once(world());
    updatedAfterCall = object().name() == "caller";  // still a live object here
  }
};

struct MidFrameCalls : ScenesTest, ::testing::WithParamInterface<MidFrameCall> {
  void SetUp() override {
    ScenesTest::SetUp();
    world.log().setCapture(true);
    world.log().setEchoToStderr(false);
    world.loadSceneNow(1);
    SceneObject& o = world.createObject("caller");
    world.dontDestroyOnLoad(o);  // outlives the load it asks for
    caller = &o.addComponent<Caller>();
    world.frame();
  }
  Caller* caller = nullptr;
};

TEST_P(MidFrameCalls, AreLoggedWithTheSafeCallAndRefused) {
  world.setStopOnMisuse(false);
  Ref<SceneObject> counter(world.find("counter"));
  int buildsBefore = builds;
  caller->call = GetParam().call;
  world.frame();
  EXPECT_TRUE(world.log().contains(GetParam().message));
  EXPECT_TRUE(caller->updatedAfterCall);
  EXPECT_FALSE(world.inFrame());
  if (std::string_view(GetParam().name) == "LoadSceneNow") {
    EXPECT_FALSE(counter) << "the load waited for the end of the frame";
    EXPECT_EQ(builds, buildsBefore + 1);
  } else {
    EXPECT_TRUE(counter) << "nothing was unloaded";
    EXPECT_EQ(builds, buildsBefore);
  }
  world.frame();  // and the world keeps running
  EXPECT_EQ(world.log().count(GetParam().message), 1u);
}

TEST_P(MidFrameCalls, StopTheProcessWhereMisuseStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  caller->call = GetParam().call;
  EXPECT_DEATH(
      {
        world.setStopOnMisuse(true);
        world.frame();
      },
      GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    World, MidFrameCalls,
    ::testing::Values(
        MidFrameCall{"LoadSceneNow", [](World& w) { w.loadSceneNow(1); },
                     "loadSceneNow during a frame: use loadScene"},
        MidFrameCall{"UnloadAll", [](World& w) { w.unloadAll(); },
                     "unloadAll during a frame: call it after the last frame"},
        MidFrameCall{"Frame", [](World& w) { w.frame(); },
                     "frame during a frame: only the main loop runs frames"}),
    ::test::PrintedName());

TEST_F(ScenesTest, BetweenFramesTheSameCallsRunAtOnce) {
  world.setStopOnMisuse(true);  // a misuse here would end the test
  world.loadSceneNow(1);
  EXPECT_EQ(builds, 1);
  world.frame();
  world.unloadAll();
  EXPECT_EQ(world.find("counter"), nullptr);
}


// ---------------------------------------------------------------- reloading a large scene

// A scene of many objects, as the play scene is: behaviours of two kinds and
// a plain component, interleaved, so that a reload has to clear every kind
// from the by-type lists and the update order.
struct Plain : Component {};
struct Tick : Behaviour {
  int* updates = nullptr;
  void update() override { ++*updates; }
};
struct Tock : Behaviour {};

struct LargeSceneTest : ::testing::Test {
  static constexpr int kObjects = 150;  // past the point where dead entries are compacted
  World world;
  int updates = 0;
  void SetUp() override {
    world.registerScene(2, "large", [this](World& w) {
      for (int i = 0; i < kObjects; ++i) {
        SceneObject& o = w.createObject("thing" + std::to_string(i));
        if (i % 3 == 0) o.addComponent<Plain>();
        o.addComponent<Tick>().updates = &updates;
        if (i % 2 == 0) o.addComponent<Tock>();
      }
    });
  }
  // Every listed component is live and belongs to the scene now loaded.
  template <class T>
  size_t liveCount() {
    std::vector<T*> all = world.findObjectsOfType<T>(true);
    for (T* c : all) {
      EXPECT_FALSE(c->isBeingDestroyed());
      EXPECT_EQ(c->object().sceneId(), world.activeSceneId());
    }
    return all.size();
  }
};

TEST_F(LargeSceneTest, EachReloadLeavesOnlyTheNewScenesComponentsFoundAndUpdated) {
  world.loadSceneNow(2);
  for (int reload = 0; reload < 3; ++reload) {
    SCOPED_TRACE("reload " + std::to_string(reload));
    EXPECT_EQ(liveCount<Tick>(), size_t(kObjects));
    EXPECT_EQ(liveCount<Tock>(), size_t(kObjects / 2));
    EXPECT_EQ(liveCount<Plain>(), size_t(kObjects / 3));
    updates = 0;
    world.frame();
    EXPECT_EQ(updates, kObjects) << "every behaviour of this scene updates once, no old one";
    world.reloadActiveScene();
    world.frame();
  }
  // Half of one kind destroyed in one frame: the lists are compacted, and
  // the rest is still found, each exactly once.
  std::vector<Tick*> ticks = world.findObjectsOfType<Tick>();
  for (size_t i = 0; i < ticks.size(); i += 2) world.destroy(*ticks[i]);
  world.frame();
  EXPECT_EQ(liveCount<Tick>(), size_t(kObjects / 2));
  EXPECT_EQ(liveCount<Tock>(), size_t(kObjects / 2));
  updates = 0;
  world.frame();
  EXPECT_EQ(updates, kObjects / 2);
  world.reloadActiveScene();
  world.frame();
  EXPECT_EQ(liveCount<Tick>(), size_t(kObjects));
}

// What a behaviour does as its scene unloads: a reference it takes to
// itself for the first time, and work it schedules from its last hooks.
struct Leaver : Behaviour {
  std::vector<Ref<SceneObject>>* refs = nullptr;
  int* ran = nullptr;
  void bump() { ++*ran; }
  StepRoutine later() {
    co_await NextFrame();
    ++*ran;
  }
  void onDisable() override {
    invoke(&Leaver::bump, 0.0f);
    startRoutine(later());
  }
  void onDestroy() override {
    refs->emplace_back(&object());
    invoke(&Leaver::bump, 0.0f);
  }
};

TEST_F(LargeSceneTest, WhatABehaviourLeavesBehindAsItsSceneUnloadsIsGoneWithIt) {
  std::vector<Ref<SceneObject>> refs;
  int ran = 0;
  world.registerScene(3, "leavers", [&](World& w) {
    for (int i = 0; i < 20; ++i) {
      auto& l = w.createObject("leaver").addComponent<Leaver>();
      l.refs = &refs;
      l.ran = &ran;
    }
  });
  world.loadSceneNow(3);
  world.frame();
  EXPECT_EQ(world.pendingCallCount(), 0u) << "nothing scheduled while the scene ran";
  world.loadScene(2);
  world.frame();
  ASSERT_EQ(refs.size(), 20u);
  for (const Ref<SceneObject>& r : refs) EXPECT_FALSE(r) << "a first reference taken in onDestroy";
  for (int i = 0; i < 5; ++i) world.frame();
  EXPECT_EQ(ran, 0) << "calls and routines of an unloaded behaviour never run";
  EXPECT_EQ(world.pendingCallCount(), 0u);
  EXPECT_EQ(world.runningRoutineCount(), 0u);
}


// An unloaded scene's objects read as gone at once; their memory goes by the
// end of the next frame (and with the World), never later: reload after
// reload leaves no old scene behind.
struct Counted : Component {
  int* freed = nullptr;
  ~Counted() override { ++*freed; }
};

TEST(UnloadedScene, ItsObjectsAreFreedByTheEndOfTheNextFrame) {
  int freed = 0;
  {
    World w;
    w.registerScene(4, "counted", [&](World& built) {
      for (int i = 0; i < 10; ++i) {
        SceneObject& root = built.createObject("root");
        built.createObject("child", &root).addComponent<Counted>().freed = &freed;
      }
    });
    w.loadSceneNow(4);
    for (int reload = 1; reload <= 3; ++reload) {
      Ref<SceneObject> old(w.find("root"));
      ASSERT_TRUE(old);
      w.loadSceneNow(4);
      EXPECT_FALSE(old) << "the old scene reads as gone as soon as the next one is in";
      EXPECT_EQ(w.objectCount(), 20u);
      w.frame();
      EXPECT_EQ(freed, 10 * reload) << "the old scene's memory is freed by the end of the frame";
    }
    w.loadSceneNow(4);
  }
  EXPECT_EQ(freed, 50) << "the World frees the last two scenes, the one waiting included";
}

}  // namespace
}  // namespace rt::test
