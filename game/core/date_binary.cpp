#include "game/core/date_binary.h"

#include <charconv>

namespace game {

namespace {
constexpr uint64_t kLocalMask = 0x8000'0000'0000'0000ULL;
constexpr uint64_t kUtcMask = 0x4000'0000'0000'0000ULL;
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFULL;
// Ticks of the stored field wrap at 2^62; a negative UTC value near year 1
// is stored at the top of the range.
constexpr int64_t kTicksCeiling = int64_t(0x4000'0000'0000'0000LL);
}  // namespace

int64_t encodeLocalDateTime(int64_t localTicks, const WallClock& clock) {
  // The offset that applies at this local time: take it at the instant it
  // names (one refinement settles a daylight-saving edge).
  int64_t offset = clock.utcOffsetTicks(localTicks);
  offset = clock.utcOffsetTicks(localTicks - offset);
  int64_t stored = localTicks - offset;
  if (stored < 0) stored += kTicksCeiling;
  return int64_t(uint64_t(stored) | kLocalMask);
}

int64_t decodeToLocalTicks(int64_t binary, const WallClock& clock) {
  uint64_t bits = uint64_t(binary);
  if (bits & kLocalMask) {
    int64_t utc = int64_t(bits & kTicksMask);
    if (utc > kTicksCeiling - kTicksPerDay) utc -= kTicksCeiling;
    int64_t local = utc + clock.utcOffsetTicks(utc);
    if (local < 0) local += kTicksPerDay;
    return local;
  }
  if (bits & kUtcMask) {
    // A UTC date-time compared with local "now" is compared tick for tick.
    return int64_t(bits & kTicksMask);
  }
  return int64_t(bits & kTicksMask);
}

std::string formatBinary(int64_t binary) { return std::to_string(binary); }

std::optional<int64_t> parseBinary(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace game
