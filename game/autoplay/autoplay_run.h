// The autoplay runner: steps a World's frames with the bot at the controls
// until it has cleared the levels asked for (or a frame cap), and tells what
// happened level by level. It prints nothing; the caller reports.
//
// A level attempt ends when it is cleared (the scene then reloads to the next
// level) or when a death is followed by a restart (the scene reloads to the
// same level). A death followed by a continue is counted once play goes on
// (the fail screen closed, no restart under way), and the attempt goes on.
// An attempt whose play shows for kStuckSeconds of game time without a ring
// passed, a death or a clear is stuck: nothing a player can do ends such a
// level, so it is reported as stuck and the run stops there.
#pragma once

#include <cstdint>
#include <functional>

#include "game/autoplay/Autoplay.h"

namespace rt {
class World;
}

namespace game {

// The runner's part of one frame, for a driver that runs the frames itself.
struct AutoplayFrameSteps {
  std::function<bool()> before;  // the bot's input; false: play no more frames
  std::function<void()> after;   // follows the level attempt
};

struct AutoplayOptions {
  int levels = 1;       // stop once this many levels are cleared
  bool shop = false;    // buy random balls when the coins reach the price
  bool rewards = false; // collect the daily gift and spin the wheel when ready
  // Stop after this many frames in any case (0: kFramesPerLevel per level).
  int64_t maxFrames = 0;
  // Sample the process's resident memory every kMemorySampleFrames frames
  // (LevelReport::peakResidentKb).
  bool measureMemory = false;
  ForecastMargins margins;
  // Each jump's tap lands a random 0 to this many milliseconds late, drawn
  // from the World's seed in a stream of the bot's own (0: on time).
  int tapSpreadMs = 0;
  // Runs after every frame (the app renders or records; a test answers the
  // fake video network).
  std::function<void(rt::World&)> afterFrame;
  // Where the bot's taps go (empty: straight into the World's input).
  PointerRoute pointer;
  // Who runs the frames. Empty: the runner steps the World itself, as fast
  // as it can. Otherwise the driver (a window's loop, at the display's pace)
  // is handed the runner's two steps: it calls `before` ahead of each frame
  // and runs the frame only when it says true, calls `after` once the frame
  // is done, and returns once `before` said false or it stopped for its own
  // reasons (the window was closed).
  std::function<void(const AutoplayFrameSteps&)> frameDriver;

  static constexpr int64_t kFramesPerLevel = 60 * 60 * 6;  // six minutes of game
  static constexpr int64_t kMemorySampleFrames = 30;
  static constexpr double kStuckSeconds = 60.0;
};

struct LevelReport {
  int level = 0;
  bool cleared = false;
  bool stuck = false;    // play showed kStuckSeconds without a pass, a death or a clear
  int rings = 0;         // the level's ring count
  int percent = 0;       // progress when the attempt ended
  int score = 0;         // the run's score then
  double gameSeconds = 0;  // game time from the start of play to the end
  int64_t frames = 0;    // frames of the whole attempt, screens included
  int deaths = 0;        // deaths in the attempt (all but the last continued)
  int continues = 0;
  // With measureMemory: the largest resident set seen during the attempt,
  // KiB (-1 where the system does not tell).
  int64_t peakResidentKb = 0;
};

struct AutoplaySummary {
  int levelsCleared = 0;
  int attempts = 0;      // level attempts ended (cleared or restarted)
  int deaths = 0;
  int continues = 0;
  int restarts = 0;
  int coinsEarned = 0;   // coins added to the stored count (spending not taken off)
  int64_t frames = 0;
  double gameSeconds = 0;
  bool hitFrameCap = false;
  bool stuck = false;  // the run stopped on a stuck level (the last report)
  // Levels cleared, and the one the run stopped on if its play had begun.
  int levelsPlayed = 0;
  AutoplayCounts bot;    // what the bot tapped
  double deathsPerLevel() const { return levelsPlayed > 0 ? double(deaths) / levelsPlayed : 0; }
};

AutoplaySummary runAutoplay(rt::World& world, const AutoplayOptions& options,
                            std::function<void(const LevelReport&)> onLevel = {});

}  // namespace game
