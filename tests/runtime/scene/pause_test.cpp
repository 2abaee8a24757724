// A paused frame: while a system covers the screen (a full-screen ad), the
// game stands still and only the cover's frames run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scene/World.h"

namespace rt {
namespace {

// A cover that stays up for a number of its own seconds, taking the taps
// meanwhile.
struct Cover : WorldSystem {
  explicit Cover(World& w) : world(w) {}
  World& world;
  double up = 0;       // seconds left while covering
  double clock = 0;    // its own clock
  int taps = 0;
  std::vector<std::string>* log = nullptr;
  bool pausesGame() const override { return up > 0; }
  void processInput() override {
    if (up > 0 && world.input().pointerWentDown) ++taps;
  }
  void pausedFrame(float seconds) override {
    clock += seconds;
    up -= seconds;
    if (log) log->push_back("cover");
  }
};

struct Game : Behaviour {
  std::vector<std::string>* log = nullptr;
  int updates = 0;
  void update() override {
    ++updates;
    log->push_back(world().input().pointerWentDown ? "update+tap" : "update");
  }
  void later() { log->push_back("delayed call"); }
};

TEST(PausedFrames, TheGameStandsStillWhileACoverIsUpAndGoesOnAfter) {
  World world;
  std::vector<std::string> log;
  Cover& cover = world.system<Cover>();
  cover.log = &log;
  Game& game = world.createObject("game").addComponent<Game>();
  game.log = &log;
  int hooks = 0;
  world.setFrameStartHook([&](World& w) { log.push_back(w.gamePaused() ? "hook paused" : "hook"); ++hooks; });
  world.frame();
  game.invoke(&Game::later, 0.02f);  // due two frames on
  SceneObject& doomed = world.createObject("doomed");
  Ref<SceneObject> doomedRef(&doomed);

  cover.up = 0.05;  // three of its frames
  world.destroy(doomed);
  Time before = world.time();
  log.clear();
  for (int i = 0; i < 3; ++i) {
    world.input().pointerWentDown = i == 1;  // a tap on the cover
    world.frame();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"hook paused", "cover", "hook paused", "cover",
                                           "hook paused", "cover"}));
  EXPECT_EQ(world.time().frameCount, before.frameCount) << "no game frame ran";
  EXPECT_EQ(world.time().time, before.time);
  EXPECT_EQ(world.time().unscaledTime, before.unscaledTime);
  EXPECT_EQ(world.time().physicsStepCount, before.physicsStepCount);
  EXPECT_TRUE(doomedRef) << "destruction waits for the next game frame";
  EXPECT_EQ(cover.taps, 1);
  EXPECT_FALSE(world.input().pointerWentDown) << "the cover's frame used its input up";
  EXPECT_EQ(world.pausedFrameCount(), 3);
  EXPECT_NEAR(world.pausedSeconds(), 3 * Time::kFrameSeconds, 1e-6);
  EXPECT_NEAR(cover.clock, 3 * Time::kFrameSeconds, 1e-6);
  EXPECT_FALSE(world.gamePaused());

  log.clear();
  world.frame();
  world.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"hook", "update", "hook", "update", "delayed call"}))
      << "the delayed call is due after its two game frames, not counting the cover's";
  EXPECT_FALSE(doomedRef);
  EXPECT_EQ(hooks, 6);
}

}  // namespace
}  // namespace rt
