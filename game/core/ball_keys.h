// Ball keys: "ball" followed by the skin number 1..36. A ball key names the
// skin's ball object and store tile, is the preference key of its ownership,
// and is the value of "currentBall".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

inline constexpr int kBallCount = 36;

inline std::string ballKey(int number) { return "ball" + std::to_string(number); }
inline std::string alertKey(std::string_view ball) { return std::string(ball) + "alertt"; }
inline std::string adCountKey(std::string_view ball) { return std::string(ball) + "Ad"; }

// The number after the first four characters, when it is all decimal digits.
std::optional<int> ballNumber(std::string_view key);

// Whether `key` is one of the 36 ball keys exactly as they are written
// ("ball7"; not "ball07", "ball37" or "Ball7").
bool isBallKey(std::string_view key);

// Store page of a skin: 1-9 page 0 (coins), 10-18 page 1 (videos),
// 19-27 page 2 (tasks), 28-36 page 3 (chest); -1 outside 1..36.
inline int storePageOf(int number) {
  if (number < 1 || number > kBallCount) return -1;
  return (number - 1) / 9;
}

}  // namespace game
