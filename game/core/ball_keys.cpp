/*
 * Parses a ball key's number and accepts the key only if rebuilding it from that number gives the
 * same text.
 */
#include "game/core/ball_keys.h"

#include <charconv>

namespace game {

std::optional<int> ballNumber(std::string_view key) {
  if (key.size() <= 4) return std::nullopt;
  std::string_view digits = key.substr(4);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool isBallKey(std::string_view key) {
  auto number = ballNumber(key);
  // "ball07" parses as 7 but ballKey(7) is "ball7", so it fails here.
  return number && *number >= 1 && *number <= kBallCount && key == ballKey(*number);
}

}  // namespace game
