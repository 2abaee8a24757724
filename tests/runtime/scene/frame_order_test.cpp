// The whole order of one game frame, recorded stage by stage: input, the physics
// step, first frames, updates, delayed calls, routines, destruction, scene
// activation and, last of all, the commit of the frame's writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recorder.h"
#include "runtime/scene/StepRoutine.h"

namespace rt::test {
namespace {

using ::testing::ElementsAre;

// Stands for the runtime's systems: records the input and physics stages.
class StageRecorder : public WorldSystem {
 public:
  explicit StageRecorder(World&) {}
  void processInput() override { log->push_back("input"); }
  void fixedStep(float) override { log->push_back("physics step"); }
  Timeline* log = nullptr;
};

// Names one stage of the frame when it runs.
class Marker : public Behaviour {
 public:
  Marker(Timeline* log, std::string name) : log_(log), name_(std::move(name)) {}
  void start() override { log_->push_back(name_); }
  void onDestroy() override { log_->push_back("destruction"); }

 private:
  Timeline* log_;
  std::string name_;
};

// Frame 1 sets the stage for frame 2: a behaviour that starts then, a delayed
// call and a routine that are due then. In frame 2 it asks for an object's
// destruction and for the next scene.
class FrameDriver : public Behaviour {
 public:
  FrameDriver(Timeline* log, int nextScene) : log_(log), nextScene_(nextScene) {}
  void start() override {
    invoke(&FrameDriver::delayedCall, Time::kFrameSeconds / 2);
    startRoutine(routine());
  }
  void update() override {
    if (++updates_ == 1) {
      world().createObject("newcomer").addComponent<Marker>(log_, "start");
      return;
    }
    log_->push_back("update");
    world().destroy(*world().find("newcomer"));
    world().loadScene(nextScene_);
  }
  void delayedCall() { log_->push_back("delayed call"); }

 private:
  StepRoutine routine() {
    co_await NextFrame();
    log_->push_back("routine");
  }
  Timeline* log_;
  int nextScene_;
  int updates_ = 0;
};

TEST(FrameOrder, EveryStageRunsOnceInOrderAndTheCommitComesLast) {
  Timeline log;
  World world;
  world.system<StageRecorder>().log = &log;
  world.setFixedDeltaTime(Time::kFrameSeconds);  // one physics step in every frame
  world.registerScene(0, "first", [&](World& w) {
    w.createObject("driver").addComponent<FrameDriver>(&log, 1);
  });
  world.registerScene(1, "second", [&](World&) { log.push_back("scene activation"); });
  world.setFrameCommit([&] { log.push_back("commit"); });
  world.loadSceneNow(0);
  world.frame();
  ASSERT_THAT(log, ElementsAre("input", "physics step", "commit"));

  log.clear();
  world.frame();
  EXPECT_THAT(log, ElementsAre("input", "physics step", "start", "update", "delayed call",
                               "routine", "destruction", "scene activation", "commit"));
}

TEST(FrameOrder, EveryFrameCommitsEvenWithNothingElseToDo) {
  World world;
  int commits = 0;
  world.setFrameCommit([&] { ++commits; });
  for (int i = 0; i < 5; ++i) world.frame();
  EXPECT_EQ(commits, 5);
}

}  // namespace
}  // namespace rt::test
