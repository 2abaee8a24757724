// The command line of the ringrise executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/session.h"

namespace CLI {
class App;
}

namespace app {

// The bounds of the numeric options; a number outside them is refused, never
// clamped. --frames takes any count from 0 to the largest int64_t and --seed
// any uint64_t.
inline constexpr int kMaxLevels = 100000;
inline constexpr double kMaxAdSeconds = 600;
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 8192;

struct AppOptions {
  bool headless = false;
  std::optional<int64_t> frames;  // game frames to run
  std::string screenshot;         // PNG path: render the last frame offscreen
  std::string profileDir;         // where the player's progress lives
  bool dumpPrefs = false;
  bool demo = false;
  std::string windowSize;  // "WIDTHxHEIGHT" of the window; empty: 540x960
  // Start-up measurements (not in --help): exit once the first frame, or the
  // home screen's first frame, is done.
  bool exitAfterFirstFrame = false;
  bool exitAtHome = false;

  // ---- the game ----
  bool autoplay = false;          // the bot plays through the real controls
  int levels = 1;                 // with --autoplay: levels to clear
  bool shop = false;              // with --autoplay: buy a random ball when it can
  bool rewards = false;           // with --autoplay: collect the gift, spin the wheel
  bool memoryReport = false;      // with --autoplay: each level's peak memory
  int tapSpreadMs = 0;            // with --autoplay: each jump's tap 0 to this many ms late
  std::optional<int> startLevel;  // write this level into the --profile before play
  SessionSettings session;        // --seed, --ads, --ad-seconds, --offline
  std::string settings;           // settings file (default: settings.ini in the profile)
  std::string record;             // write the session's seed and inputs to this file
  std::string replay;             // play a recorded session back, headless
};

// Declares the options on `cli`, bound to `options`; more can be added after.
void addOptions(CLI::App& cli, AppOptions& options);

// The game's version, as --version prints it: "ringrise 1.0.0".
std::string versionLine();

// Parses argv. Returns an exit code when the program should stop at once: 0
// after --help or --version, 2 (with one line on stderr naming the option) for bad options.
std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& options);

// True for the outcomes of rewarded videos --ads (and a replay) may name.
bool isAdMode(std::string_view mode);

// "WIDTHxHEIGHT" with each side 64 to 8192; false (sizes untouched) otherwise.
bool parseWindowSize(const std::string& text, int& width, int& height);

}  // namespace app
