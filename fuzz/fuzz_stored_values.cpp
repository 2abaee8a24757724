// Stored values as the game reads them back: cooldown date-times and ball keys.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/core/ball_keys.h"
#include "game/core/date_binary.h"

namespace {
// Gives the same bytes to both stored-value readers, under a clock that never moves.
struct FixedClock : game::WallClock {
  int64_t utcNowTicks() const override { return 639'000'000'000'000'000; }
  // One hour at 10,000,000 ticks a second, whatever instant is asked about.
  int64_t utcOffsetTicks(int64_t) const override { return 3600LL * 10'000'000; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FixedClock clock;
  // Only text that parses is decoded to local ticks and encoded again.
  if (auto binary = game::parseBinary(text)) {
    int64_t local = game::decodeToLocalTicks(*binary, clock);
    (void)game::encodeLocalDateTime(local, clock);
  }
  (void)game::ballNumber(text);
  return 0;
}
