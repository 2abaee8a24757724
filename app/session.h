// What makes a game session what it is, beyond the player's profile and the
// inputs: the command line fills it, the recorder writes it at the head of a
// replay file, and the replay reads it back to run the same session again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct SessionSettings {
  std::optional<uint64_t> seed;     // the random draws' seed; unset: a fresh one is drawn
  std::string ads = "interactive";  // outcome of rewarded videos (isAdMode)
  float adSeconds = 5.0f;           // length of a simulated video, seconds
  bool offline = false;             // no internet, whatever the machine has
  // The wall clock at frame 0 (UTC and the time zone's offset, in ticks) and
  // the screen's size in pixels. The command line leaves them to the machine;
  // a recording takes them from it, and its replay sets them.
  int64_t clockUtcTicks = 0;
  int64_t clockOffsetTicks = 0;
  int screenWidth = 1080, screenHeight = 1920;

  bool operator==(const SessionSettings&) const = default;
};

}  // namespace app
