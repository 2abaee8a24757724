// The frame driver on a fake backend: no SDL, no window, a clock the test
// sets. Pacing, pause, warm-up, timed input and one display frame per turn.
#include "runtime/loop/FrameDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/World.h"

namespace rt {
namespace {

// What the fake backend was asked, and what it will report at the next poll.
struct Platform {
  double clock = 0;  // seconds
  std::vector<std::function<void(LoopEvents&)>> pending;
  int renders = 0, presents = 0, warmUps = 0, paintsAhead = 0;
  int warmUpSteps = 3;  // warmUp says there is more until this many ran
  int paintAheadSteps = 2;
  std::vector<int> waits;
  std::vector<bool> keptAwake;
};

class FakeBackend : public LoopBackend {
 public:
  explicit FakeBackend(Platform& p) : p_(p) {}
  double seconds() override { return p_.clock; }
  void pollEvents(LoopEvents& to) override {
    auto pending = std::move(p_.pending);
    p_.pending.clear();
    for (auto& report : pending) report(to);
  }
  void size(int& ww, int& wh, int& pw, int& ph) override {
    ww = 540, wh = 960, pw = 1080, ph = 1920;
  }
  void render(World&) override { ++p_.renders; }
  void present() override { ++p_.presents; }
  bool warmUp(World&) override { return ++p_.warmUps < p_.warmUpSteps; }
  bool paintAhead(World&) override { return ++p_.paintsAhead < p_.paintAheadSteps; }
  void keepAwake(bool awake) override { p_.keptAwake.push_back(awake); }
  void waitForEvents(int ms) override {
    p_.waits.push_back(ms);
    p_.clock += ms / 1000.0;
  }

 private:
  Platform& p_;
};

// Each frame's input edges, by frame number.
struct RecordsTaps : Behaviour {
  std::vector<int64_t>* downs = nullptr;
  void update() override {
    if (world().input().pointerWentDown) downs->push_back(world().time().frameCount);
  }
};

struct DriverFixture : ::testing::Test {
  Platform platform;
  World world;
  std::vector<int64_t> downs;  // frames that saw a press
  std::unique_ptr<FrameDriver> driver;

  void SetUp() override {
    world.log().setEchoToStderr(false);
    world.registerScene(0, "only", [this](World& w) {
      w.createObject("taps").addComponent<RecordsTaps>().downs = &downs;
    });
    world.loadSceneNow(0);
  }
  void start(FrameDriverOptions o = {}) {
    driver = std::make_unique<FrameDriver>(world, std::make_unique<FakeBackend>(platform), o);
  }
  int64_t frames() const { return world.time().frameCount; }
  // One turn at `clock`; the game frames it ran.
  int turnAt(double clock, int* waitMs = nullptr) {
    platform.clock = clock;
    int64_t before = frames();
    int wait = 0;
    EXPECT_TRUE(driver->turn(&wait));
    if (waitMs) *waitMs = wait;
    return int(frames() - before);
  }
  static InputEvent press() { return {InputEvent::Kind::MouseDown, 10, 10, 0}; }
  static InputEvent lift() { return {InputEvent::Kind::MouseUp, 10, 10, 0}; }
};

TEST_F(DriverFixture, TheFirstTurnShowsAFrameAtOnceAndTheScreenIsTheDrawablesSize) {
  start();
  EXPECT_EQ(turnAt(5.0), 1);
  EXPECT_EQ(platform.presents, 1);
  EXPECT_EQ(world.screen().width, 1080);
  EXPECT_EQ(world.screen().height, 1920);
}

// Each turn is one display frame: at 60 Hz one game frame and one picture,
// slower displays get more game frames a turn, faster ones some turns none;
// over a second the game runs its 60 frames whatever the display.
TEST_F(DriverFixture, EachTurnIsOneDisplayFrameAndTheGameKeepsSixtyHertz) {
  struct Rate {
    const char* name;
    double hz;
    int framesPerTurn;  // -1: varies
  };
  for (const Rate& r : {Rate{"30 Hz", 30, 2}, Rate{"60 Hz", 60, 1}, Rate{"144 Hz", 144, -1}}) {
    SCOPED_TRACE(r.name);
    platform = Platform{};
    start();
    turnAt(0);  // the first frame
    int64_t afterFirst = frames();
    int presentsBefore = platform.presents;
    int turns = int(r.hz * 2);  // two seconds
    int drawn = 0;
    for (int k = 1; k <= turns; ++k) {
      int presents = platform.presents;
      int ran = turnAt(k / r.hz);
      if (r.framesPerTurn >= 0) {
        EXPECT_EQ(ran, r.framesPerTurn) << "turn " << k;
      }
      EXPECT_LE(ran, 1 + (r.hz < 60 ? 1 : 0));
      // A picture exactly when a frame ran (no other turn draws).
      EXPECT_EQ(platform.presents - presents, ran > 0 ? 1 : 0) << "turn " << k;
      drawn += ran > 0;
    }
    EXPECT_NEAR(double(frames() - afterFirst), 120.0, 1.0);
    EXPECT_EQ(platform.presents - presentsBefore, drawn);
  }
}

TEST_F(DriverFixture, NothingDueMeansAWaitUntilTheNextFrameNotABusyLoop) {
  FrameDriverOptions o;
  o.warmUpRenderer = false;
  platform.paintAheadSteps = 0;
  start(o);
  turnAt(0);
  turnAt(0.0005);  // the one step of painting ahead
  int wait = 0;
  EXPECT_EQ(turnAt(0.001, &wait), 0);
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 17);
}

TEST_F(DriverFixture, APausedApplicationRunsNoFramesOwesNoneAndRepaintsWhenUncovered) {
  std::vector<bool> pauses;
  FrameDriverOptions o;
  o.warmUpRenderer = false;
  o.onPauseChanged = [&](bool paused) { pauses.push_back(paused); };
  start(o);
  turnAt(0);
  turnAt(1 / 60.0);
  int64_t before = frames();
  platform.pending.push_back([](LoopEvents& e) { e.focusLost(true); });
  int wait = 0;
  EXPECT_EQ(turnAt(2 / 60.0, &wait), 0);
  EXPECT_TRUE(driver->paused());
  EXPECT_EQ(wait, 250) << "a paused application sleeps";
  int presents = platform.presents;
  EXPECT_EQ(turnAt(1.0), 0);
  EXPECT_EQ(platform.presents, presents) << "nothing to repaint";
  platform.pending.push_back([](LoopEvents& e) { e.exposed(); });
  EXPECT_EQ(turnAt(1.5), 0);
  EXPECT_EQ(platform.presents, presents + 1) << "uncovered: the last frame again";
  EXPECT_EQ(frames(), before);

  // The page hidden as well: regaining the focus alone does not resume.
  driver->setHidden(true);
  platform.pending.push_back([](LoopEvents& e) { e.focusLost(false); });
  EXPECT_EQ(turnAt(2.0), 0);
  EXPECT_TRUE(driver->paused());
  driver->setHidden(false);
  EXPECT_FALSE(driver->paused());
  // Ten seconds went by: none of it is owed.
  EXPECT_EQ(turnAt(12.0), 0);
  EXPECT_EQ(turnAt(12.0 + 1 / 60.0), 1);
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

TEST_F(DriverFixture, APressHeldWhenThePauseComesIsReleased) {
  start();
  turnAt(0);
  platform.pending.push_back([](LoopEvents& e) { e.input(press(), 0); });
  turnAt(1 / 60.0);
  turnAt(2 / 60.0);
  ASSERT_TRUE(world.input().pointerHeld);
  platform.pending.push_back([](LoopEvents& e) { e.focusLost(true); });
  turnAt(3 / 60.0);
  EXPECT_FALSE(world.input().pointerHeld);
  EXPECT_TRUE(world.input().pointerReleased);
}

TEST_F(DriverFixture, AMinimisedWindowRunsNoFramesAndDrawsNothing) {
  start();
  turnAt(0);
  platform.pending.push_back([](LoopEvents& e) { e.minimized(true); });
  int presents = platform.presents;
  EXPECT_EQ(turnAt(1.0), 0);
  EXPECT_EQ(turnAt(2.0), 0);
  EXPECT_EQ(platform.presents, presents);
  platform.pending.push_back([](LoopEvents& e) { e.minimized(false); });
  EXPECT_EQ(turnAt(3.0), 0) << "the time away is not owed";
  EXPECT_EQ(platform.presents, presents + 1) << "restored: repainted";
  EXPECT_EQ(turnAt(3.0 + 1 / 60.0), 1);
}

// The warm-up takes the idle time after the first frame, a step a turn,
// until the renderer has nothing left; then painting the pictures still to
// come, then the caller's idle work. Never in
// a turn that draws, and never with too little time before the next frame.
TEST_F(DriverFixture, WarmUpStepsUseTheIdleTimeUntilTheRendererIsDone) {
  int idleSteps = 0;
  FrameDriverOptions o;
  o.idleStep = [&](World&) { return ++idleSteps < 2; };
  platform.warmUpSteps = 4;
  start(o);
  turnAt(0);
  EXPECT_EQ(platform.warmUps, 0) << "the first frame is drawn first";
  turnAt(0.001);
  turnAt(0.0011);
  turnAt(0.0012);
  EXPECT_EQ(platform.warmUps, 3);
  // The next frame is due at 1/120 s: with 2.3 ms left, no step, a wait.
  int wait = 0;
  turnAt(0.006, &wait);
  EXPECT_EQ(platform.warmUps, 3);
  EXPECT_EQ(wait, 3);
  EXPECT_EQ(turnAt(1 / 60.0), 1);
  EXPECT_EQ(platform.warmUps, 3) << "a turn that draws does not warm up";
  turnAt(1 / 60.0 + 0.001);
  EXPECT_EQ(platform.warmUps, 4);
  EXPECT_EQ(platform.paintsAhead, 0) << "the pictures to come are painted after the warm-up";
  turnAt(1 / 60.0 + 0.0011);
  turnAt(1 / 60.0 + 0.0012);
  EXPECT_EQ(platform.paintsAhead, 2);
  EXPECT_EQ(idleSteps, 0) << "the caller's idle work comes last";
  turnAt(1 / 60.0 + 0.0013);
  turnAt(1 / 60.0 + 0.0014);
  EXPECT_EQ(idleSteps, 2);
  turnAt(1 / 60.0 + 0.0015, &wait);
  EXPECT_EQ(platform.warmUps, 4);
  EXPECT_EQ(platform.paintsAhead, 2);
  EXPECT_EQ(idleSteps, 2);
  EXPECT_GT(wait, 0) << "all done: the turn waits";
}

TEST_F(DriverFixture, WithoutWarmUpTheIdleTurnsWait) {
  FrameDriverOptions o;
  o.warmUpRenderer = false;
  start(o);
  turnAt(0);
  platform.paintAheadSteps = 0;
  turnAt(0.001);
  EXPECT_EQ(platform.paintsAhead, 1) << "the idle time goes to the pictures to come";
  int wait = 0;
  turnAt(0.0011, &wait);
  EXPECT_EQ(platform.warmUps, 0);
  EXPECT_GT(wait, 0);
}

// A press goes to the game frame of its time, not to the first frame of the
// turn that read it: at 30 Hz each turn runs two frames.
TEST_F(DriverFixture, InputReachesTheGameFrameOfItsTime) {
  start();
  turnAt(0);  // frame 1
  ASSERT_EQ(turnAt(1 / 30.0), 2);  // frames 2 and 3
  // The next turn's frames 4 and 5 take the input up to about 0.038 s and
  // 0.054 s: a press at 0.045 s is frame 5's.
  double at = 2 / 30.0;
  platform.pending.push_back([at](LoopEvents& e) { e.input(press(), at - 0.045); });
  ASSERT_EQ(turnAt(at), 2);
  EXPECT_EQ(downs, (std::vector<int64_t>{5}));
  platform.pending.push_back([](LoopEvents& e) { e.input(lift(), 0); });
  turnAt(3 / 30.0);
  turnAt(4 / 30.0);
  EXPECT_FALSE(world.input().pointerHeld);
  // An older press than the turn's first deadline goes to its first frame.
  at = 5 / 30.0;
  platform.pending.push_back([at](LoopEvents& e) { e.input(press(), 0.05); });
  ASSERT_EQ(turnAt(at), 2);
  EXPECT_EQ(downs, (std::vector<int64_t>{5, 10}));
}

// The bot acts before each frame; what it gives the backend then is that
// frame's input, even when the turn runs two frames.
TEST_F(DriverFixture, ADriversInputLandsInTheFrameItWasMadeFor) {
  FrameDriverOptions o;
  int64_t tapBefore = 0;
  o.beforeFrame = [&](World& w) {
    int64_t next = w.time().frameCount + 1;
    if (next == tapBefore)
      platform.pending.push_back([](LoopEvents& e) { e.input(press(), 0.5); });
    if (next == tapBefore + 1)
      platform.pending.push_back([](LoopEvents& e) { e.input(lift(), 0.5); });
    return true;
  };
  start(o);
  turnAt(0);
  for (int64_t target : {3, 6, 9}) {
    tapBefore = target;
    for (int k = 1; frames() < target + 1; ++k) turnAt(frames() / 60.0 + 1 / 30.0);
  }
  EXPECT_EQ(downs, (std::vector<int64_t>{3, 6, 9}));
}

TEST(FrameDriver, TheWindowClosingAFrameCapOrTheGameQuittingEndTheLoop) {
  struct Case {
    const char* name;
    std::function<void(World&, Platform&)> arrange;
    int64_t frames;
  };
  const Case cases[] = {
      {"window closed",
       [](World&, Platform& p) { p.pending.push_back([](LoopEvents& e) { e.quit(); }); }, 0},
      {"frame cap", [](World&, Platform&) {}, 5},
      {"game quits", [](World& w, Platform&) { w.quit(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.log().setEchoToStderr(false);
    Platform p;
    FrameDriverOptions o;
    o.maxFrames = 5;
    FrameDriver d(w, std::make_unique<FakeBackend>(p), o);
    c.arrange(w, p);
    d.run();
    EXPECT_EQ(w.time().frameCount, c.frames);
    EXPECT_TRUE(d.ended());
    int wait = 0;
    EXPECT_FALSE(d.turn(&wait));
  }
}

TEST_F(DriverFixture, StartUpMeasurementEndsOnceTheMarkedFrameIsShown) {
  FrameDriverOptions o;
  o.exitOncePresented = [](const World& w) { return w.time().frameCount >= 2; };
  start(o);
  testing::internal::CaptureStdout();
  driver->run();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "frame presented\n");
  EXPECT_EQ(frames(), 3);
  EXPECT_EQ(platform.presents, 3);
}

TEST_F(DriverFixture, KeepAwakeReachesThePlatformWhenTheGameChangesIt) {
  start();
  turnAt(0);
  world.screen().keepAwake = true;
  turnAt(1 / 60.0);
  turnAt(2 / 60.0);
  EXPECT_EQ(platform.keptAwake, (std::vector<bool>{false, true}));
}

// Headless: no clock, no picture, no waits; one game frame a turn.
TEST_F(DriverFixture, UnpacedEachTurnIsOneGameFrameAndNothingIsDrawn) {
  FrameDriverOptions o;
  o.paced = false;
  o.maxFrames = 7;
  world.screen().width = 320;
  start(o);
  platform.clock = 1e9;
  driver->run();
  EXPECT_EQ(frames(), 7);
  EXPECT_EQ(platform.renders, 0);
  EXPECT_EQ(platform.presents, 0);
  EXPECT_EQ(platform.warmUps, 0);
  EXPECT_TRUE(platform.waits.empty());
  EXPECT_EQ(world.screen().width, 320) << "headless, the screen is the caller's";
}

}  // namespace
}  // namespace rt
