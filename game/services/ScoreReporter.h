// ScoreReporter: when the player signs in, restores a higher level and best
// score from the leaderboards (local values that are higher stay).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/core/class_wide.h"
#include "runtime/scene/World.h"

namespace game {

class ScoreReporter : public rt::Behaviour {
 public:
  bool disable = false;
  std::string leaderboardName = "leaderboard_levels";
  std::string leaderboardName2 = "leaderboard_score";
  static inline rt::Ref<ScoreReporter> Instance;
  static inline const bool classWide = ClassWide::keep("ScoreReporter", {{"Instance", Instance}});

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void OnUserAuthenticated();
  void OnLeaderboardScoreLoaded(std::string_view ldbName, std::optional<int64_t> score);
  void OnLeaderboardScoreLoaded2(std::string_view ldbName, std::optional<int64_t> score);

 private:
  void raise(std::string_view key, std::optional<int64_t> score);
  int listener_ = 0;
};

}  // namespace game
