// The level clear on the real play scene: the timing of its stages, the task
// balls it unlocks, the coins it pays, and the move to the next level.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/physics/RigidBody.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

// Delays in frames at 60 a second: 1.3 s is 78 frames. The checks allow one frame either way.
constexpr int kFrames13 = 78;   // 1.3 s
constexpr int kFrames02 = 12;   // 0.2 s
constexpr int kFrames22 = 132;  // 2.2 s
constexpr int kFrames32 = 192;  // 3.2 s

// The frame at which each stage was first seen, counted from the first tap.
struct Stages {
  // Minus one means not seen yet. The frame hook writes a field only while it is negative, so the
  // first sighting stays.
  int top = -1;        // progress 100
  int canTap = -1;     // the clear has begun: taps no longer jump
  int clearWit = -1;   // isLevelClear: the fall through the tower
  int landing = -1;    // the ball landed on the base (levelClear began)
  int completed = -1;  // "LEVEL COMPLETED"
  int screen = -1;     // the clear screen
  int burst = -1;      // the coins burst out
};

// A hook samples the game after each frame and notes when a stage first shows; the gaps between
// those frames are compared once the coins have burst. The stages are chained: the clear starts
// the fall, and the landing starts the message, the screen and the burst.
TEST(LevelClear, EachStageFollowsAtItsTime) {
  FlowWorld f;
  f.shortTower();
  f.startPlay();
  BallController* ball = f.ball();
  ASSERT_NE(ball, nullptr);
  // A Ref that the hook tests on each frame before it looks for the body, whereas the raw ball
  // pointer is read only until the top is reached.
  rt::Ref<rt::SceneObject> ballObject(&ball->object());

  Stages s;
  int frame = 0;
  float chestAtScreen = -1;
  int interstitialsBeforeScreen = -1, interstitialsAtScreen = -1;
  rt::Vec3 offsetAtClearWit{};
  std::vector<int> burstValues;
  // Set before the climb, so that frame counts from its start and no stage can pass unseen.
  f.afterFrame = [&] {
    ++frame;
    UIManager& ui = f.ui();
    if (s.top < 0 && ball->prcntage >= 100) s.top = frame;
    if (s.canTap < 0 && ui.canTap) s.canTap = frame;
    if (s.clearWit < 0 && ui.isLevelClear) {
      s.clearWit = frame;
      // Taken in the very frame the flag is first seen, before the camera can move on to another
      // offset.
      offsetAtClearWit = f.cam().offset;
    }
    auto* body = ballObject ? ballObject->getComponent<rt::RigidBody>() : nullptr;
    // Landing shows as a body whose mass is 0. The body is gone later on, so a missing one is
    // skipped and does not count as a landing.
    if (s.landing < 0 && body && body->mass() == 0) s.landing = frame;
    if (s.completed < 0 && f.popupCount("LEVEL COMPLETED") > 0) s.completed = frame;
    if (s.screen < 0) {
      if (shown(ui.clearPop)) {
        s.screen = frame;
        chestAtScreen = f.prefs().getFloat(keys::kChestFill);
        interstitialsAtScreen = f.ads.interstitialsShown;
      } else {
        // Overwritten on each frame until the screen shows, so it ends as the count of the frame
        // just before it. Together with the count at the screen, 0 then 1, it pins the
        // interstitial to that moment.
        interstitialsBeforeScreen = f.ads.interstitialsShown;
      }
    }
    if (s.burst < 0 && f.coinPieces() > 0) {
      s.burst = frame;
      // Sampled once, in the burst's first frame, before any coin has had time to land and
      // disappear.
      for (coinMover* c : f.world->findObjectsOfType<coinMover>(true))
        burstValues.push_back(c->increaseValues);
    }
  };
  f.climbToTheTop();
  ASSERT_TRUE(f.runUntil([&] { return s.burst >= 0; }, 15 * 60));

  // Checked first, since a stage left at minus one would make the differences below meaningless.
  ASSERT_GE(s.top, 0);
  EXPECT_LE(s.canTap - s.top, 1) << "the clear begins on the frame after the last pass";
  EXPECT_NEAR(s.clearWit - s.canTap, kFrames13, 1);
  EXPECT_EQ(offsetAtClearWit, cameraFollow::kFinalOffset);
  ASSERT_GT(s.landing, s.clearWit) << "the ball lands after the fall through the tower";
  EXPECT_NEAR(s.completed - s.landing, kFrames02, 1);
  // Message, screen and burst are all timed from the landing and not from one another: 12, 132 and
  // 192 frames, so the coins come about 60 frames after the screen.
  EXPECT_NEAR(s.screen - s.landing, kFrames22, 1);
  EXPECT_NEAR(s.burst - s.landing, kFrames32, 1);

  EXPECT_EQ(f.countEvents("LevelClear"), 1);
  bool onTheHud = false;
  for (const test::Popup& p : f.popups())
    if (p.message == "LEVEL COMPLETED") onTheHud = p.parent == "frontCanvas";
  EXPECT_TRUE(onTheHud) << "the message is on the HUD";
  EXPECT_EQ(ballObject->getComponent<rt::RigidBody>(), nullptr) << "the landed ball rests for good";
  EXPECT_FLOAT_EQ(chestAtScreen, 20) << "the chest's share is stored with the screen";
  EXPECT_EQ(interstitialsBeforeScreen, 0);
  EXPECT_EQ(interstitialsAtScreen, 1) << "an interstitial comes with the clear screen";
  // Ten pieces of 5 make the 50 coins that a clear pays.
  EXPECT_EQ(burstValues, std::vector<int>(10, 5)) << "ten coins of 5";
  EXPECT_EQ(f.ui().clrPLvl->text(), "LEVEL 1 CLEARED");
}

// ---------------------------------------------------------------- task balls

// The level's length counts whole game seconds from the first frame of play
// to the clear. The climb from the first tap to the clear takes about 2.4 s;
// starting it 2.2 s before a whole second puts the clear a little past it,
// well inside the second's rounding.
constexpr double kClimbToClearWit = 2.2;

struct TaskCase {
  const char* name;
  int level = 1;
  int highScore = 0;
  int clearsThisLaunch = 0;  // UIManager::lvlContClear before the clear
  int clearsInARow = 0;      // the stored "tast4Require" before the clear
  // The default of 31 lies just above the 30 s that still earn ball23, so cases that name no time
  // do not get it.
  int seconds = 31;          // the level's length
  std::set<std::string> unlocked;
};

void PrintTo(const TaskCase& c, std::ostream* os) { *os << c.name; }

// The balls compared by the test. One that is won but not listed here would go unnoticed.
const std::set<std::string> kTaskBalls = {"ball19", "ball21", "ball22", "ball23",
                                          "ball25", "ball26", "ball27"};

class TaskBalls : public ::testing::TestWithParam<TaskCase> {};

// Two kinds of rule are told apart. Best score (500, 1500) and time (30 s or less) are limits that
// stay met beyond them. The clear counts must match exactly: the 10th clear gives ball21 and the
// 11th nothing, likewise the 25th for ball26 and the 5th in a row for ball22. Cases store the
// count before the clear, so 9 stands for the tenth.
TEST_P(TaskBalls, UnlockAtTheirThresholds) {
  const TaskCase& c = GetParam();
  FlowWorld f(c.level);
  // The stored values and the static counter are set before play starts, so the whole level runs
  // with them.
  f.prefs().setInt(keys::kHighScore, c.highScore);
  f.prefs().setInt(keys::kClearsInARow, c.clearsInARow);
  UIManager::lvlContClear = c.clearsThisLaunch;
  f.shortTower();
  f.startPlay();
  f.declineTheShield();
  UIManager& ui = f.ui();
  ASSERT_NE(ui.tempTime, 0) << "the level timer started with play";
  // For 31 seconds the climb starts 28.8 s after the timer. About 2.4 s later the clear comes at
  // 31.2 s, which counts as 31.
  const double startClimb = ui.tempTime + c.seconds - kClimbToClearWit;
  ASSERT_TRUE(f.runUntil([&] { return f.world->time().time >= startClimb; }, 60 * 60));

  std::set<std::string> atClearWit;
  f.afterFrame = [&] {
    if (atClearWit.empty() && f.ui().isLevelClear) {
      // The marker makes the set non-empty, so the snapshot is taken once even when no ball is
      // owned yet. It is erased before the comparison.
      atClearWit.insert("-");
      for (const std::string& b : kTaskBalls)
        if (f.owns(b)) atClearWit.insert(b);
    }
  };
  f.clearToTheScreen();
  ASSERT_FALSE(HasFatalFailure());
  // An ASSERT, because ball23 depends on this length; if the climb took another time, the results
  // below would say nothing about the limits.
  ASSERT_FLOAT_EQ(ui.finalTempTime - ui.tempTime, float(c.seconds)) << "the level's length";

  std::set<std::string> owned;
  for (const std::string& b : kTaskBalls)
    if (f.owns(b)) owned.insert(b);
  EXPECT_EQ(owned, c.unlocked);
  // Each is unlocked by the clear's first stage, but the last level's ball
  // only with the clear screen.
  atClearWit.erase("-");
  std::set<std::string> early = c.unlocked;
  // Ball27 is taken out of the early set, so the test fails if it is already owned at the first
  // stage.
  early.erase("ball27");
  EXPECT_EQ(atClearWit, early);
  EXPECT_EQ(UIManager::lvlContClear, c.clearsThisLaunch + 1);
  EXPECT_EQ(f.prefs().getInt(keys::kClearsInARow), c.clearsInARow + 1);
}

// NothingReached sits one short of several limits at once: 499 points, the ninth clear, the fourth
// in a row and 31 seconds.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, TaskBalls,
    ::testing::Values(
        TaskCase{.name = "NothingReached", .highScore = 499, .clearsThisLaunch = 8,
                 .clearsInARow = 3, .unlocked = {}},
        TaskCase{.name = "Best500", .highScore = 500, .unlocked = {"ball19"}},
        TaskCase{.name = "Best1499", .highScore = 1499, .unlocked = {"ball19"}},
        TaskCase{.name = "Best1500", .highScore = 1500, .unlocked = {"ball19", "ball25"}},
        TaskCase{.name = "TenthClear", .clearsThisLaunch = 9, .unlocked = {"ball21"}},
        TaskCase{.name = "EleventhClear", .clearsThisLaunch = 10, .unlocked = {}},
        TaskCase{.name = "TwentyFifthClear", .clearsThisLaunch = 24, .unlocked = {"ball26"}},
        TaskCase{.name = "TwentySixthClear", .clearsThisLaunch = 25, .unlocked = {}},
        TaskCase{.name = "FifthInARow", .clearsInARow = 4, .unlocked = {"ball22"}},
        TaskCase{.name = "SixthInARow", .clearsInARow = 5, .unlocked = {}},
        TaskCase{.name = "ThirtySeconds", .seconds = 30, .unlocked = {"ball23"}},
        TaskCase{.name = "FiveSeconds", .seconds = 5, .unlocked = {"ball23"}},
        // A level's points count toward the best score: with the best far
        // above them both score balls come too.
        TaskCase{.name = "Level101", .level = 101, .highScore = 100000,
                 .unlocked = {"ball19", "ball25", "ball27"}},
        TaskCase{.name = "Level100", .level = 100, .highScore = 100000,
                 .unlocked = {"ball19", "ball25"}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- coins

enum class ContinueAt { BeforeTheBurst, WhileTheyFly, AfterTheyLand };

struct CoinCase {
  const char* name;
  bool doubled;
  ContinueAt at;
  // What the clear adds to the balance: 50, or 150 when doubled, since the video's 100 comes on
  // top of the 50 and does not replace it.
  int paid;
};

void PrintTo(const CoinCase& c, std::ostream* os) { *os << c.name; }

class ClearCoins : public ::testing::TestWithParam<CoinCase> {};

TEST_P(ClearCoins, ArePaidHoweverSoonThePlayerMovesOn) {
  const CoinCase& c = GetParam();
  FlowWorld f;
  // Starting from 7 shows that coins are added to the balance and not written over it: 57 or 157
  // at the end.
  f.prefs().setInt(keys::kCoin, 7);
  f.playToTheClearScreen();
  ASSERT_FALSE(HasFatalFailure());
  UIManager& ui = f.ui();
  rt::SceneObject& got = f.control(ui.clearPop, "GotCoins");
  EXPECT_EQ(test::textOf(got.child(1)), "+50");

  if (c.doubled) {
    f.tap(ui.clearPop, "chestAdButton");
    EXPECT_EQ(f.videoAds.shows, 1);
    EXPECT_EQ(f.coinsInFlight(), 0) << "nothing before the video's result";
    ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
    EXPECT_EQ(test::textOf(got.child(0)), "+100");
    EXPECT_EQ(test::textOf(got.child(1)), "+100");
    // The doubled coins are in the air at once, while the clear's own 50 may still wait for their
    // burst.
    EXPECT_EQ(f.coinsInFlight(), 100) << "ten coins of 10";
    EXPECT_FALSE(f.control(ui.clearPop, "chestAdButton").activeSelf()) << "one double per clear";
  }
  if (c.at != ContinueAt::BeforeTheBurst) {
    // Once coinCollect is no longer pending the burst has happened, so WhileTheyFly goes on from
    // here with coins in the air.
    ASSERT_TRUE(f.runUntil([&] { return !ui.isInvoking(&UIManager::coinCollect); }, 120));
  }
  if (c.at == ContinueAt::AfterTheyLand) {
    ASSERT_TRUE(f.runUntil([&] { return f.coinPieces() == 0; }, 180)) << "they land in moments";
    EXPECT_EQ(f.coins(), 7 + c.paid) << "paid as they land";
  }
  // Score and load count are noted before the tap, as the load that follows is what they are
  // compared across.
  int score = UIManager::currentScore;
  int loads = f.world->sceneLoadCount();
  f.tap(ui.clearPop, "continue");
  ASSERT_TRUE(f.runUntil([&] { return f.world->sceneLoadCount() != loads; }, 60));
  f.step();
  EXPECT_EQ(f.coins(), 7 + c.paid);
  // No piece may outlive the move, and the balance above is already full: coins cut off in flight
  // were paid, not lost.
  EXPECT_EQ(f.coinPieces(), 0);
  EXPECT_EQ(f.prefs().getInt(keys::kLevel), 2);
  EXPECT_EQ(UIManager::currentScore, score) << "the run's score goes on";
  ASSERT_FALSE(f.gameServices.reports.empty());
  EXPECT_EQ(f.gameServices.reports.back(), (std::pair<std::string, int64_t>{"leaderboard_levels", 2}));
}

INSTANTIATE_TEST_SUITE_P(
    Continue, ClearCoins,
    ::testing::Values(CoinCase{"BeforeTheBurst", false, ContinueAt::BeforeTheBurst, 50},
                      CoinCase{"WhileTheyFly", false, ContinueAt::WhileTheyFly, 50},
                      CoinCase{"AfterTheyLand", false, ContinueAt::AfterTheyLand, 50},
                      CoinCase{"DoubledBeforeTheBurst", true, ContinueAt::BeforeTheBurst, 150},
                      CoinCase{"DoubledWhileTheyFly", true, ContinueAt::WhileTheyFly, 150},
                      CoinCase{"DoubledAfterTheyLand", true, ContinueAt::AfterTheyLand, 150}),
    [](const auto& row) { return std::string(row.param.name); });

// A video that was not finished must change nothing: the label stays at +50, the button stays, and
// the ordinary coins still arrive.
TEST(ClearCoins, ASkippedOrFailedDoublePaysOnlyTheFifty) {
  for (ShowResult result : {ShowResult::Skipped, ShowResult::Failed}) {
    FlowWorld f;
    f.playToTheClearScreen();
    ASSERT_FALSE(HasFatalFailure());
    f.tap(f.ui().clearPop, "chestAdButton");
    ASSERT_TRUE(f.videoAds.deliver(result));
    f.frames(2);
    EXPECT_EQ(test::textOf(f.control(f.ui().clearPop, "GotCoins").child(1)), "+50");
    EXPECT_TRUE(f.control(f.ui().clearPop, "chestAdButton").activeSelf()) << "the offer stays";
    // Waits for the burst first. Before it there are no pieces either, so waiting for the landing
    // alone would end at once with nothing paid.
    ASSERT_TRUE(f.runUntil([&] { return f.coinsInFlight() > 0; }, 120));
    ASSERT_TRUE(f.runUntil([&] { return f.coinPieces() == 0; }, 180)) << "they land in moments";
    EXPECT_EQ(f.coins(), 50);
  }
}

// ---------------------------------------------------------------- next level

struct LevelUp {
  // The level being entered, not the one just cleared.
  int to;
  const char* achievement;  // nullptr: none
};

// Rows on either side of a limit show that the match is exact: 15 and 17 give nothing, 16 does.
// Entering level 101 also unlocks, while 100 and 102 do not.
TEST(NextLevel, IsReportedAndUnlocksEachAchievementAtItsLevelOnly) {
  const LevelUp table[] = {
      {2, nullptr},   {5, nullptr},  {6, "ball_up_begin"},   {7, nullptr},
      {15, nullptr},  {16, "ball_jump_tester"},  {17, nullptr}, {21, "ring_spoiler"},
      {31, "ball_booster"},   {56, "ball_way_deliner"},  {61, "perfect_jumper"},
      {76, "excellent_jump_master"}, {89, nullptr}, {90, "magical_mover"},
      {96, "ring_tower_wisdom"}, {100, nullptr}, {101, "immortal_jumper"}, {102, nullptr},
  };
  FlowWorld f;
  f.step();
  UIManager::currentScore = 77;
  for (const LevelUp& row : table) {
    SCOPED_TRACE(row.to);
    // The scene load itself raises the level, so one less is stored: 5 for the row that expects 6.
    f.prefs().setInt(keys::kLevel, row.to - 1);
    // Unlocks pile up over the whole table; the old size marks where this row's own begin.
    size_t achievements = f.gameServices.achievements.size();
    int loads = f.world->sceneLoadCount();
    // Emptied for each row, so that a line logged by an earlier one cannot satisfy the check
    // below.
    f.world->log().clearCaptured();
    f.ui().loadScene();
    f.step();
    EXPECT_EQ(f.world->sceneLoadCount(), loads + 1) << "the scene reloads";
    EXPECT_EQ(f.prefs().getInt(keys::kLevel), row.to);
    ASSERT_FALSE(f.gameServices.reports.empty());
    EXPECT_EQ(f.gameServices.reports.back(),
              (std::pair<std::string, int64_t>{"leaderboard_levels", row.to}));
    // Compared as a whole list, so a second achievement unlocked by the same step would fail too.
    std::vector<std::string> added(f.gameServices.achievements.begin() + long(achievements),
                                   f.gameServices.achievements.end());
    if (row.achievement) {
      EXPECT_EQ(added, std::vector<std::string>{row.achievement});
    } else {
      EXPECT_TRUE(added.empty()) << added.size() << " unlocked";
    }
    // The level's log line goes with the achievement: "level6" must be logged, "level7" must not.
    EXPECT_EQ(f.world->log().contains("level" + std::to_string(row.to)), row.achievement != nullptr);
    EXPECT_EQ(UIManager::currentScore, 77) << "the run's score is kept";
  }
}

}  // namespace
}  // namespace game
