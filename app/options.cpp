#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <string_view>

namespace app {

namespace {

// The whole of `text` as a decimal int: no sign, no spaces, no overflow.
bool parseSide(std::string_view text, int& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A file or folder option given as "" would silently mean its default.
std::string notEmpty(const std::string& value) { return value.empty() ? "the name is empty" : ""; }

// Options that cannot go together; empty when the set makes sense.
std::string conflictBetween(const AppOptions& o) {
  if (o.demo && !o.record.empty())
    return "--record records game sessions, not the demo; leave out --demo or --record";
  if (o.demo && !o.replay.empty())
    return "--replay plays a game session back, not the demo; leave out --demo or --replay";
  if (!o.replay.empty() && !o.record.empty())
    return "--replay plays a recorded session back and records nothing; leave out --record";
  if (o.tapSpreadMs > 0 && !o.autoplay)
    return "--tap-spread sets how late the bot taps; add --autoplay or leave it out";
  if (o.startLevel) {
    // The level is written into the profile: never into a player's own by default.
    if (o.profileDir.empty())
      return "--start-level writes the level into the profile; name a profile folder with "
             "--profile (a player's own progress is never rewritten)";
    if (o.demo)
      return "--start-level starts a game at a level, not the demo; leave out --demo or "
             "--start-level";
    // A recording holds the inputs from the profile as it was, not the level set here.
    if (!o.record.empty() || !o.replay.empty())
      return "--start-level would make a recorded session start elsewhere than its replay; "
             "leave out --start-level, or --record and --replay";
  }
  return "";
}

}  // namespace

bool parseWindowSize(const std::string& text, int& width, int& height) {
  std::string_view all = text;
  size_t x = all.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !parseSide(all.substr(0, x), w) ||
      !parseSide(all.substr(x + 1), h))
    return false;
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

void addOptions(CLI::App& cli, AppOptions& o) {
  cli.add_flag("--headless", o.headless, "Run without a window or GPU, as fast as the CPU allows");
  cli.add_option("--frames", o.frames, "Run this many game frames (60 per second), then exit")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", o.screenshot,
                 "Render the last frame offscreen at 1080 x 1920 and write it to this PNG file")
      ->check(notEmpty);
  cli.add_option("--window-size", o.windowSize, "Size of the window, WIDTHxHEIGHT (default 540x960)")
      ->check([](const std::string& size) {
        int w = 0, h = 0;
        return parseWindowSize(size, w, h) ? "" : "expected WIDTHxHEIGHT, each 64 to 8192";
      });
  cli.add_option("--seed", o.seed, "Seed of the game's random draws, for a reproducible session");
  cli.add_option("--profile", o.profileDir, "Folder that holds the player's progress")
      ->check(notEmpty);
  cli.add_flag("--dump-prefs", o.dumpPrefs, "Print every stored preference and exit");
  cli.add_flag("--demo", o.demo, "Show the runtime's demo scene instead of the game");
  cli.add_flag("--autoplay", o.autoplay, "Let the bot play (through the real controls)");
  cli.add_option("--levels", o.levels, "With --autoplay: levels to play")
      ->check(CLI::Range(1, 100000));
  cli.add_flag("--shop", o.shop, "With --autoplay: buy a random ball whenever the coins allow");
  cli.add_flag("--rewards", o.rewards,
               "With --autoplay: collect the daily gift and spin the wheel when ready");
  cli.add_flag("--memory-report", o.memoryReport,
               "With --autoplay: add each level's peak resident memory to its line");
  cli.add_option("--tap-spread", o.tapSpreadMs,
                 "With --autoplay: each jump's tap lands a random 0 to MS milliseconds late")
      ->check(CLI::Range(0, 1000));
  cli.add_option("--start-level", o.startLevel,
                 "Start the session at this level (written into the --profile folder)")
      ->check(CLI::Range(1, 100000));
  cli.add_option("--ads", o.ads, "Rewarded videos: interactive, finish, skip, fail or none")
      ->check(CLI::IsMember({"interactive", "finish", "skip", "fail", "none"}));
  cli.add_option("--ad-seconds", o.adSeconds, "Length of a simulated video in seconds")
      ->check(CLI::Range(0.0f, 600.0f));
  cli.add_flag("--offline", o.offline, "Behave as if the machine had no internet");
  cli.add_option("--settings", o.settings, "Settings file (default: settings.ini in the profile)")
      ->check(notEmpty);
  cli.add_option("--record", o.record, "Record the session's seed and inputs to FILE")
      ->check(notEmpty);
  cli.add_option("--replay", o.replay, "Play a recorded session back headless")->check(notEmpty);
  cli.add_flag("--exit-after-first-frame", o.exitAfterFirstFrame,
               "Exit once the first frame is on screen (start-up measurement)")
      ->group("");
  cli.add_flag("--exit-at-home", o.exitAtHome,
               "Exit once the home screen's first frame is done (start-up measurement)")
      ->group("");
}

std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& options) {
  CLI::App cli{"Ringrise: tap to jump, climb the tower of turning rings.", "ringrise"};
  addOptions(cli, options);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "ringrise: " << e.what() << "\nRun 'ringrise --help' for the options.\n";
    return 2;
  }
  if (std::string conflict = conflictBetween(options); !conflict.empty()) {
    std::cerr << "ringrise: " << conflict << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
