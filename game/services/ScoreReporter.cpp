/*
 * Listens for sign-in while enabled, then asks for the player's score on two leaderboards. Each
 * answer goes through its own handler into one shared step, which writes the value to the
 * preferences only if it beats the stored one. The two answers are independent, so one may fail or
 * arrive late without holding back the other.
 */
#include "game/services/ScoreReporter.h"

#include <limits>

#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "runtime/platform/Preferences.h"

namespace game {

void ScoreReporter::awake() {
  if (!claimInstance(Instance, this)) return;
  world().dontDestroyOnLoad(object());
}

void ScoreReporter::onEnable() {
  GameServices* gs = platform(world()).gameServices;
  // A nonzero listener_ is a live registration; checking it keeps a second enable from registering
  // twice and losing the first id.
  if (!gs || listener_) return;
  rt::Ref<ScoreReporter> self(this);
  listener_ = gs->addSignedInListener([self] {
    if (ScoreReporter* r = self.get()) r->OnUserAuthenticated();
  });
}

void ScoreReporter::onDisable() {
  GameServices* gs = platform(world()).gameServices;
  if (gs && listener_) gs->removeSignedInListener(listener_);
  // Back to zero, so that the next onEnable registers again.
  listener_ = 0;
}

void ScoreReporter::OnUserAuthenticated() {
  if (disable) return;
  GameServices* gs = platform(world()).gameServices;
  if (!gs) return;
  rt::Ref<ScoreReporter> self(this);
  gs->loadPlayerScore(leaderboardName, [self](std::string_view board, std::optional<int64_t> score) {
    if (ScoreReporter* r = self.get()) r->OnLeaderboardScoreLoaded(board, score);
  });
  gs->loadPlayerScore(leaderboardName2, [self](std::string_view board, std::optional<int64_t> score) {
    if (ScoreReporter* r = self.get()) r->OnLeaderboardScoreLoaded2(board, score);
  });
}

void ScoreReporter::raise(std::string_view key, std::optional<int64_t> score) {
  // No value means the board gave no score, and the local one stays.
  if (!score) return;
  // Levels and scores are stored as ints and never negative: a board value
  // outside that is no value of this game (and would wrap if narrowed).
  if (*score < 0 || *score > std::numeric_limits<int>::max()) {
    world().log().warning("leaderboard value " + std::to_string(*score) + " for \"" +
                          std::string(key) + "\" is out of range; the local value stays");
    return;
  }
  int value = int(*score);
  rt::Preferences& store = prefs(world());
  // With 12 stored, a board value of 9 or 12 ends here and 15 is written. The stored value
  // therefore never goes down.
  if (store.getInt(key) >= value) return;
  world().log().info(std::to_string(value));
  store.setInt(key, value);
}

void ScoreReporter::OnLeaderboardScoreLoaded(std::string_view, std::optional<int64_t> score) {
  raise(keys::kLevel, score);
}

void ScoreReporter::OnLeaderboardScoreLoaded2(std::string_view, std::optional<int64_t> score) {
  raise(keys::kHighScore, score);
}

}  // namespace game
