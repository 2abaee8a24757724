// Counters kept in the preference store are 32-bit ints that only ever grow
// by small steps (a level, a price, coins, points). At the top of the range a
// counter stays where it is instead of wrapping round to a negative value: a
// player's progress never goes back, and a price never turns into a gift.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

// `value` clamped into the range of an int.
constexpr int saturatedInt(int64_t value) {
  return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max()));
}

// a + b, held at the ends of the int range.
constexpr int saturatingAdd(int a, int b) { return saturatedInt(int64_t(a) + int64_t(b)); }

}  // namespace game
