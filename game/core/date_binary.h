// The stored form of a cooldown's date-time: a signed 64-bit integer in
// decimal text that packs the ticks and the kind of the date-time.
//   bit 63 set:        a local time; the low 62 bits hold the same instant as
//                      UTC ticks (so it survives a change of time zone)
//   bit 62 set alone:  a UTC time, ticks in the low 62 bits
//   neither:           ticks as they are (kind unspecified)
// Cooldowns only ever store local times, so their text begins with "-".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/core/wall_clock.h"

namespace game {

// Encodes a local date-time (ticks of local wall time).
int64_t encodeLocalDateTime(int64_t localTicks, const WallClock& clock);
// Decodes a stored value into the ticks that are compared with local "now":
// a local kind converts its UTC instant by the clock's current rules; the
// other kinds give their ticks as they are.
int64_t decodeToLocalTicks(int64_t binary, const WallClock& clock);

std::string formatBinary(int64_t binary);
// Parses a signed 64-bit decimal integer (an optional "-", digits only, no
// spaces); nullopt for anything else, overflow included.
std::optional<int64_t> parseBinary(std::string_view text);

}  // namespace game
