/*
 * Checks when delayed calls, repeating calls and StepRoutines run, and what stops them. Behaviours
 * note the frame number or a label whenever they are called, and the tests advance the world a
 * known number of 1/60 s frames and compare the notes. Delays count scaled game time. Deactivating
 * an object ends its routines but leaves its delayed calls running, while destroying it ends both.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace rt::test {
namespace {

struct Caller : Behaviour {
  std::vector<int64_t> onceFrames, repeatFrames;
  void once() { onceFrames.push_back(world().time().frameCount); }
  void tick() { repeatFrames.push_back(world().time().frameCount); }
};

struct SchedulingTest : ::testing::Test {
  World world;
  // Built from world in its initializer, so world has to be declared first.
  Caller& caller = world.createObject("c").addComponent<Caller>();
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
};

TEST_F(SchedulingTest, DelayedCallRunsAfterItsDelayOnce) {
  caller.invoke(&Caller::once, 0.5f);  // scheduled at time 0: due at frame 30
  EXPECT_TRUE(caller.isInvoking(&Caller::once));
  frames(40);
  EXPECT_EQ(caller.onceFrames, (std::vector<int64_t>{30}));
  EXPECT_FALSE(caller.isInvoking(&Caller::once));
}

TEST_F(SchedulingTest, RepeatingCallRunsAtMostOncePerFrame) {
  // The period would fit more than 160 times into one frame, yet there is one call per frame. A
  // zero delay still waits for frame 1 instead of running inside invokeRepeating.
  caller.invokeRepeating(&Caller::tick, 0.0f, 0.0001f);
  frames(5);
  EXPECT_EQ(caller.repeatFrames, (std::vector<int64_t>{1, 2, 3, 4, 5}));
  caller.cancelInvoke(&Caller::tick);
  frames(3);
  EXPECT_EQ(caller.repeatFrames.size(), 5u);
}

TEST_F(SchedulingTest, RepeatingCallKeepsItsPeriod) {
  // The next call would fall on frame 51, past the 40 that are run.
  caller.invokeRepeating(&Caller::tick, 0.1f, 0.25f);  // 6 frames, then every 15
  frames(40);
  EXPECT_EQ(caller.repeatFrames, (std::vector<int64_t>{6, 21, 36}));
}

TEST_F(SchedulingTest, CancelByIdentityLeavesOtherOperations) {
  caller.invoke(&Caller::once, 0.1f);
  caller.invoke(&Caller::tick, 0.1f);
  // Calls are told apart by their method, so tick survives although it has the same owner and
  // delay.
  caller.cancelInvoke(&Caller::once);
  frames(10);
  EXPECT_TRUE(caller.onceFrames.empty());
  EXPECT_EQ(caller.repeatFrames.size(), 1u);
}

TEST_F(SchedulingTest, TimeScaleSlowsDelayedCalls) {
  world.setTimeScale(0.2f);
  caller.invoke(&Caller::once, 0.25f);  // 1.25 real seconds = 75 frames
  // 74 frames at scale 0.2 give about 0.247 s of game time, just under the 0.25 s delay.
  frames(74);
  EXPECT_TRUE(caller.onceFrames.empty());
  // The call is due right at frame 75, where rounding may push it one frame on; hence two frames
  // here and a tolerance of one below.
  frames(2);
  ASSERT_EQ(caller.onceFrames.size(), 1u);
  EXPECT_NEAR(double(caller.onceFrames[0]), 75.0, 1.0);
}

TEST_F(SchedulingTest, DelayedCallIsGoneWithItsBehaviour) {
  caller.invoke(&Caller::once, 0.1f);
  world.destroy(caller.object());
  frames(10);
  EXPECT_EQ(world.pendingCallCount(), 0u);
}

TEST_F(SchedulingTest, DelayedCallKeepsRunningWhileObjectInactive) {
  caller.invoke(&Caller::once, 0.1f);
  // Unlike a routine, a delayed call does not depend on its object being active.
  caller.object().setActive(false);
  frames(10);
  EXPECT_EQ(caller.onceFrames.size(), 1u);
}

// ---- StepRoutine

struct Stepper : Behaviour {
  std::vector<std::string> steps;
  StepRoutine waits() {
    steps.push_back("begin@" + std::to_string(world().time().frameCount));
    co_await WaitSeconds(0.5f);
    steps.push_back("half@" + std::to_string(world().time().frameCount));
    co_await NextFrame();
    steps.push_back("next@" + std::to_string(world().time().frameCount));
  }
  StepRoutine forever() {
    for (;;) {
      co_await NextFrame();
      steps.push_back("tick");
    }
  }
  StepRoutine physics() {
    // Read before the wait, so the difference is the number of steps that pass until the routine
    // resumes.
    int64_t before = world().time().physicsStepCount;
    co_await NextPhysicsStep();
    steps.push_back("step " + std::to_string(world().time().physicsStepCount - before));
  }
};

TEST_F(SchedulingTest, RoutineWaitsGameSecondsAndFrames) {
  auto& s = world.createObject("s").addComponent<Stepper>();
  s.startRoutine(s.waits());
  EXPECT_EQ(s.steps, (std::vector<std::string>{"begin@0"})) << "runs at once to its first wait";
  // The half second ends at frame 30 and NextFrame resumes one frame later, at 31.
  frames(35);
  EXPECT_EQ(s.steps, (std::vector<std::string>{"begin@0", "half@30", "next@31"}));
}

TEST_F(SchedulingTest, RoutineStopsWhenItsObjectIsDeactivated) {
  auto& s = world.createObject("s").addComponent<Stepper>();
  s.startRoutine(s.forever());
  frames(3);
  EXPECT_EQ(s.steps.size(), 3u);
  s.object().setActive(false);
  frames(3);
  s.object().setActive(true);
  frames(3);
  EXPECT_EQ(s.steps.size(), 3u) << "a deactivated routine never comes back";
  EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(SchedulingTest, RoutineStopsWhenItsObjectIsDestroyed) {
  auto& s = world.createObject("s").addComponent<Stepper>();
  s.startRoutine(s.forever());
  // The routine is already waiting in NextFrame when its object is marked, and it must not stay
  // registered after the object is gone.
  world.destroy(s.object());
  frames(3);
  EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(SchedulingTest, RoutineCanWaitForThePhysicsStep) {
  auto& s = world.createObject("s").addComponent<Stepper>();
  s.startRoutine(s.physics());
  // Three frames are 0.05 s, enough for two steps of 0.02 s; the routine still reports one because
  // it wakes at the first.
  frames(3);
  EXPECT_EQ(s.steps, (std::vector<std::string>{"step 1"}));
}

TEST_F(SchedulingTest, RoutineMayDeactivateItsOwnObject) {
  struct SelfOff : Behaviour {
    int after = 0;
    StepRoutine run() {
      co_await NextFrame();
      // Stopping takes effect at the next wait, not in the middle of the running code, so after
      // reaches 1 and never 2.
      object().setActive(false);
      ++after;  // the current step still finishes
      co_await NextFrame();
      ++after;
    }
  };
  auto& s = world.createObject("s").addComponent<SelfOff>();
  s.startRoutine(s.run());
  frames(4);
  EXPECT_EQ(s.after, 1);
  EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(SchedulingTest, FixedStepAndTimeScaleSetThePhysicsRate) {
  frames(60);
  // One second at the initial fixed step of 0.02 s gives 50 steps.
  EXPECT_EQ(world.time().physicsStepCount, 50);
  world.setTimeScale(0.2f);
  world.setFixedDeltaTime(0.004f);
  int64_t before = world.time().physicsStepCount;
  frames(60);
  // One real second at scale 0.2 is 0.2 s of game time, and 0.2 / 0.004 is again 50 steps. Time
  // left over between steps can shift the count by one.
  EXPECT_NEAR(double(world.time().physicsStepCount - before), 50.0, 1.0);
  // Game time adds 1.0 s at full speed and 0.2 s slowed, while the unscaled clock counts both
  // seconds in full.
  EXPECT_NEAR(world.time().time, 1.2, 1e-4);
  EXPECT_NEAR(world.time().unscaledTime, 2.0, 1e-4);
}

}  // namespace
}  // namespace rt::test
