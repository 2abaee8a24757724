// Vibration follows the player's switch: nothing while it is off; while it
// is on, the game's own durations (8 ms a bounce, 10 ms a ring passed,
// 15 ms a game over).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/services/Vibration.h"
#include "tests/support/screens_play.h"

namespace game {
namespace {

TEST(Vibration, OnlyWhileTheSwitchIsOnAndNeverWithoutAVibrator) {
  test::GameWorld g;
  for (bool on : {false, true, false}) {
    UIManager::isVibrate = on;
    Vibration::Vibrate(*g.world, on ? 15 : 99);
  }
  EXPECT_EQ(g.vibrator.calls, std::vector<int64_t>{15});
  g.platform.vibrator = nullptr;
  UIManager::isVibrate = true;
  Vibration::Vibrate(*g.world, 10);  // a device without one: nothing, no crash
  UIManager::isVibrate = false;
  EXPECT_EQ(g.vibrator.calls.size(), 1u);
}

// Plays a short session: a bounce, a ring passed, a game over. The switch
// is turned on through the settings panel when `switchOn`.
struct Session {
  std::vector<int64_t> bounce, pass, death;
};

Session playWithTheSwitch(bool switchOn) {
  Session out;
  test::ScreensPlay s;
  s.load();
  if (switchOn) {
    EXPECT_TRUE(s.tap("settings"));
    s.frames(30);  // the panel drops down
    EXPECT_TRUE(s.tap("vibrate"));
    EXPECT_TRUE(s.tap("settings"));  // and closes again
    s.frames(30);
  }
  EXPECT_EQ(UIManager::isVibrate, switchOn);
  auto take = [&](std::vector<int64_t>& into) {
    into = s.vibrator.calls;
    s.vibrator.calls.clear();
  };
  BallController* ball = s.startPlay();
  if (!ball) {
    ADD_FAILURE() << "play did not start";
    return out;
  }
  s.frames(60);
  take(out.bounce);
  s.openTheNextRing();
  s.jump();
  EXPECT_TRUE(s.runUntil([&] { return ball->hitCount == 1; }, 120));
  s.frames(2);
  take(out.pass);
  s.frames(60);
  s.vibrator.calls.clear();
  EXPECT_TRUE(s.dieOnTheNextRing());
  s.frames(30);
  take(out.death);
  return out;
}

TEST(Vibration, APlaySessionIsSilentWithTheSwitchOff) {
  Session off = playWithTheSwitch(false);
  EXPECT_TRUE(off.bounce.empty() && off.pass.empty() && off.death.empty());
}

TEST(Vibration, APlaySessionVibratesTheGamesDurationsWithTheSwitchOn) {
  Session on = playWithTheSwitch(true);
  ASSERT_FALSE(on.bounce.empty());
  EXPECT_EQ(std::set<int64_t>(on.bounce.begin(), on.bounce.end()), std::set<int64_t>{8})
      << "bouncing on the ring";
  EXPECT_NE(std::find(on.pass.begin(), on.pass.end(), 10), on.pass.end()) << "the ring passed";
  ASSERT_FALSE(on.death.empty());
  EXPECT_EQ(on.death.back(), 15) << "the game over comes last";
  EXPECT_EQ(std::count(on.death.begin(), on.death.end(), 15), 1);
}

}  // namespace
}  // namespace game
