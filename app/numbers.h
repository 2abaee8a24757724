// Numbers read from outside the game (the command line, replay files): the
// whole text or nothing, inside a stated range, never clamped.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "runtime/math/std_compat.h"

namespace app {

// `text` as a whole decimal number from `low` to `high`: digits only, with a
// leading '-' only where `low` is negative (no '+', spaces, "0x", exponent or
// fraction). Nothing when the text is empty, anything else, or out of range.
template <class T>
std::optional<T> wholeNumber(std::string_view text, T low, T high) {
  static_assert(std::is_integral_v<T>);
  if (text.empty()) return std::nullopt;
  if (text.front() == '-' && low >= T(0)) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// `text` as a finite decimal number from `low` to `high` ("5", "2.5", "-3",
// "1e-05"); nothing for anything else ("nan", "inf", "0x10", "+1", " 1").
inline std::optional<double> decimalNumber(std::string_view text, double low, double high) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = rt::doubleFromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace app
