// Every key of the preference store, with its kind in the comment. Values are
// read at the moment they are needed and written back at once; nothing is
// cached across frames.
#pragma once

#include <string>
#include <string_view>

namespace game::keys {

inline constexpr std::string_view kLevel = "level";                 // int, 0 -> 1
inline constexpr std::string_view kHighScore = "highScore";         // int
inline constexpr std::string_view kCoin = "coin";                   // int
inline constexpr std::string_view kRequiredCoin = "requiredCoin";   // int, 0 -> 100
inline constexpr std::string_view kCurrentBall = "currentBall";     // string, "" -> "ball1"
inline constexpr std::string_view kAllBallIsAvailable = "allBallIsAvailable";  // "yes" or ""
inline constexpr std::string_view kChestFill = "chestFill";         // float percent
inline constexpr std::string_view kChestReward = "chstReward";      // int
inline constexpr std::string_view kClearsInARow = "tast4Require";   // int
inline constexpr std::string_view kRestarts = "r_game";             // int
inline constexpr std::string_view kFirstPlay = "afdsa";             // "" or "gbdds"
inline constexpr std::string_view kFirstPlayDone = "gbdds";

// Cooldown keys (stored date-times, see date_binary.h).
inline constexpr std::string_view kStoreBallAdTime = "_NEXT_DAILY_REWARD_TIME";
inline constexpr std::string_view kHomeBallAdTime = "BALLAD_NEXT_DAILY_REWARD_TIME";
inline constexpr std::string_view kSpinTime = "SPIN_NEXT_DAILY_REWARD_TIME";
inline constexpr std::string_view kInterstitialTime = "Ad_TimeSpan_TIME";
inline constexpr std::string_view kDailyGiftTime = "OVARO_NEXT_DAILY_REWARD_TIME";

// The one marker that a ball skin is owned; any other value means locked.
inline constexpr std::string_view kAvailable = "isAvailable";

}  // namespace game::keys
