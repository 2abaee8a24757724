// ScoreReporter at sign-in: a higher level or best score on the
// leaderboards replaces the local one, a lower one never does; `disable`
// and a missing score change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "game/core/pref_keys.h"
#include "game/services/ScoreReporter.h"
#include "tests/support/screens_play.h"

namespace game {
namespace {

// These must match the board ids that ScoreReporter asks for, since the fake looks its scores up
// by them.
constexpr const char* kLevels = "leaderboard_levels";
constexpr const char* kScores = "leaderboard_score";

struct RaiseCase {
  const char* name;
  std::string_view key;
  const char* board;
  // Kept apart from remote because there are two ways to have no score: no entry at all, or an
  // entry whose score is empty.
  bool onBoard;                  // the board has an entry for the player
  std::optional<int64_t> remote;
  int local;
  bool disabled;
  int expected;
};

// Each row stores a local value, signs in once and reads the value back. In the row beyond an int,
// the remote score is 2^32 + 40: cut to 32 bits it would be 40 and would beat the local 12, so the
// expected 12 shows that such a score is ignored and not truncated.
TEST(ScoreReporter, SignInRaisesALowerLocalValueOnly) {
  const std::optional<int64_t> none;
  for (RaiseCase c : {
           RaiseCase{"level 40 over 12", keys::kLevel, kLevels, true, 40, 12, false, 40},
           RaiseCase{"level 40 over 50", keys::kLevel, kLevels, true, 40, 50, false, 50},
           RaiseCase{"best 40 over 12", keys::kHighScore, kScores, true, 40, 12, false, 40},
           RaiseCase{"best 40 over 50", keys::kHighScore, kScores, true, 40, 50, false, 50},
           RaiseCase{"disabled", keys::kLevel, kLevels, true, 40, 12, true, 12},
           RaiseCase{"disabled best", keys::kHighScore, kScores, true, 40, 12, true, 12},
           RaiseCase{"no entry", keys::kLevel, kLevels, false, none, 12, false, 12},
           RaiseCase{"no score", keys::kHighScore, kScores, true, none, 12, false, 12},
           RaiseCase{"beyond an int", keys::kLevel, kLevels, true, (int64_t(1) << 32) + 40, 12,
                     false, 12},
           RaiseCase{"negative", keys::kHighScore, kScores, true, -5, 0, false, 0},
       }) {
    test::GameWorld g;
    // The key the row is not about; it holds 7 throughout, which shows up a score written under
    // the wrong key.
    std::string_view other = c.key == keys::kLevel ? keys::kHighScore : keys::kLevel;
    g.prefs().setInt(c.key, c.local);
    g.prefs().setInt(other, 7);
    // Assigning an empty optional still creates the entry, which is how "no score" differs from
    // "no entry".
    if (c.onBoard) g.gameServices.playerScores[c.board] = c.remote;
    auto& reporter = g.world->createObject("ScoreReporter").addComponent<ScoreReporter>();
    // Set before the first frame and the sign-in, so the reporter is already disabled when the
    // scores arrive.
    reporter.disable = c.disabled;
    g.frames(1);
    g.gameServices.signIn();
    EXPECT_EQ(g.prefs().getInt(c.key), c.expected) << c.name;
    EXPECT_EQ(g.prefs().getInt(other), 7) << c.name << ": the other board's value stays";
  }
}

TEST(ScoreReporter, ListensOnlyWhileEnabled) {
  test::GameWorld g;
  g.prefs().setInt(keys::kLevel, 12);
  g.gameServices.playerScores[kLevels] = 40;
  auto& reporter = g.world->createObject("ScoreReporter").addComponent<ScoreReporter>();
  g.frames(1);
  // Deactivating the object takes the listener off, so the first sign-in leaves 12 in place.
  // Activating it again restores the listener, and the second sign-in raises the value to 40.
  reporter.object().setActive(false);
  g.gameServices.signIn();
  EXPECT_EQ(g.prefs().getInt(keys::kLevel), 12);
  EXPECT_TRUE(g.gameServices.listeners.empty());
  reporter.object().setActive(true);
  g.gameServices.signIn();
  EXPECT_EQ(g.prefs().getInt(keys::kLevel), 40);
}

TEST(ScoreReporter, OneListenerAcrossSceneReloads) {
  test::ScreensPlay s;
  s.load(12, 2);
  s.gameServices.playerScores[kLevels] = 40;
  EXPECT_EQ(s.gameServices.listeners.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    s.world->reloadActiveScene();
    // Gives the reloaded scene's extra reporter time to remove itself before the listeners are
    // counted.
    s.frames(2);
  }
  EXPECT_EQ(s.gameServices.listeners.size(), 1u) << "the reloaded scene's copy removes itself";
  // A count of one could also be a dead listener; raising 12 to 40 proves that the remaining one
  // still works.
  s.gameServices.signIn();
  EXPECT_EQ(s.prefs().getInt(keys::kLevel), 40);
}

}  // namespace
}  // namespace game
