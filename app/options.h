// The command line of the ringrise executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace app {

struct AppOptions {
  bool headless = false;
  std::optional<int64_t> frames;  // game frames to run
  std::string screenshot;         // PNG path: render the last frame offscreen
  std::optional<uint64_t> seed;   // reproducible session
  std::string profileDir;         // where the player's progress lives
  bool dumpPrefs = false;
  bool demo = false;
  bool exitAfterFirstFrame = false;  // start-up measurement (not in --help)
};

// Declares the options on `cli`, bound to `options`; more can be added after.
void addOptions(CLI::App& cli, AppOptions& options);

// Parses argv. Returns an exit code when the program should stop at once: 0
// after --help, 2 (with one clear message on stderr) for bad options.
std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& options);

}  // namespace app
