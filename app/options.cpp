/*
 * Turns argv into an AppOptions or an exit code. addOptions declares each option with its check
 * and binds it to a field, so a bad value is refused while CLI11 parses. conflictBetween then
 * looks at the filled options together, for combinations no single check can see. isAdMode and
 * parseWindowSize hold the rules for their texts, and the replay reader uses isAdMode too.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <iostream>
#include <limits>
#include <string_view>

#include "app/numbers.h"
#include "app/replay.h"

namespace app {

namespace {

// The one list behind isAdMode, and so behind both --ads and the "ads" line of a replay. The help
// and error texts of --ads spell the names out by hand and have to change with it.
constexpr std::array<std::string_view, 5> kAdModes = {"interactive", "finish", "skip", "fail",
                                                      "none"};

// A file or folder option given as "" would silently mean its default.
std::string notEmpty(const std::string& value) { return value.empty() ? "the name is empty" : ""; }

// A whole-number option from `low` to `high`. The text is checked before it is
// converted, so a number out of range is refused, never clamped, and an empty
// one never falls back to a default.
template <class T, class Set>
CLI::Option* addWholeNumber(CLI::App& cli, const std::string& name, T low, T high, Set set,
                            const std::string& help) {
  // Built once and copied into the check. Both lambdas capture by value because they run during
  // parsing, after this function has returned and its parameters are gone.
  std::string expected =
      "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  // CLI11 runs the check before the setter, so the setter can dereference the result of
  // wholeNumber: a text that gives none has already ended the parse.
  return cli
      .add_option_function<std::string>(
          name, [=](const std::string& text) { set(*wholeNumber<T>(text, low, high)); }, help)
      ->check([=](const std::string& text) -> std::string {
        if (text.empty()) return "the number is empty; " + expected;
        // For CLI11 an empty string from a check means "accepted"; anything else becomes the error
        // text. With --levels, "0" and "3x" both give the `expected` sentence, "3" gives "".
        return wholeNumber<T>(text, low, high) ? "" : expected;
      })
      ->type_name("N");
}

// Options that cannot go together; empty when the set makes sense.
std::string conflictBetween(const AppOptions& o) {
  // The first conflict found is the one reported, so a command line with several shows them one
  // run at a time.
  if (o.demo && !o.record.empty())
    return "--record records game sessions, not the demo; leave out --demo or --record";
  if (o.demo && !o.replay.empty())
    return "--replay plays a game session back, not the demo; leave out --demo or --replay";
  if (!o.replay.empty() && !o.record.empty())
    return "--replay plays a recorded session back and records nothing; leave out --record";
  // Only a stated --frames can be refused up front. A recording without one is measured when it
  // ends, in ReplayRecorder::finish.
  if (!o.record.empty() && o.frames && *o.frames > kMaxReplayFrames)
    return "--record keeps at most 24 hours of play (--frames " + std::to_string(kMaxReplayFrames) +
           "); a longer recording could not be played back";
  // Zero is also the default, so "--tap-spread 0" without --autoplay passes.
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

// The match is exact, case included: "skip" is a mode, "Skip" is not.
bool isAdMode(std::string_view mode) {
  for (std::string_view m : kAdModes)
    if (m == mode) return true;
  return false;
}

bool parseWindowSize(const std::string& text, int& width, int& height) {
  std::string_view all = text;
  // Splits at the first 'x'. "540x960" gives "540" and "960"; "540x960x2" leaves "960x2" for the
  // height, which wholeNumber refuses, as it does the empty side of "540x".
  size_t x = all.find('x');
  if (x == std::string_view::npos) return false;
  auto w = wholeNumber(all.substr(0, x), kMinWindowSide, kMaxWindowSide);
  auto h = wholeNumber(all.substr(x + 1), kMinWindowSide, kMaxWindowSide);
  // Both sides are known to be good before either is written, so a bad height cannot leave a new
  // width behind.
  if (!w || !h) return false;
  width = *w;
  height = *h;
  return true;
}

// The options keep references into `o`, so it must outlive every parse done with `cli`. A field
// whose option is not given keeps its default.
void addOptions(CLI::App& cli, AppOptions& o) {
  cli.add_flag("--headless", o.headless, "Run without a window or GPU, as fast as the CPU allows");
  // The setter runs only when the option is given, so "--frames 0" (a value of 0) stays distinct
  // from no --frames (an empty optional). --seed and --start-level work the same way.
  addWholeNumber<int64_t>(cli, "--frames", 0, std::numeric_limits<int64_t>::max(),
                          [&o](int64_t n) { o.frames = n; },
                          "Run this many game frames (60 per second), then exit");
  cli.add_option("--screenshot", o.screenshot,
                 "Render the last frame offscreen at 1080 x 1920 and write it to this PNG file")
      ->check(notEmpty);
  cli.add_option("--window-size", o.windowSize, "Size of the window, WIDTHxHEIGHT (default 540x960)")
      ->check([](const std::string& size) {
        // The parsed sides are dropped: the check only vets the text, and o.windowSize keeps it as
        // typed.
        int w = 0, h = 0;
        return parseWindowSize(size, w, h) ? "" : "expected WIDTHxHEIGHT, each 64 to 8192";
      });
  addWholeNumber<uint64_t>(cli, "--seed", 0, std::numeric_limits<uint64_t>::max(),
                           [&o](uint64_t n) { o.session.seed = n; },
                           "Seed of the game's random draws, for a reproducible session");
  cli.add_option("--profile", o.profileDir, "Folder that holds the player's progress")
      ->check(notEmpty);
  cli.add_flag("--dump-prefs", o.dumpPrefs, "Print every stored preference and exit");
  cli.add_flag("--demo", o.demo, "Show the runtime's demo scene instead of the game");
  cli.add_flag("--autoplay", o.autoplay,
               "Let the bot play through the real controls: in the window at the display's pace, "
               "or as fast as the CPU allows with --headless");
  addWholeNumber<int>(cli, "--levels", 1, kMaxLevels, [&o](int n) { o.levels = n; },
                      "With --autoplay: levels to play");
  cli.add_flag("--shop", o.shop, "With --autoplay: buy a random ball whenever the coins allow");
  cli.add_flag("--rewards", o.rewards,
               "With --autoplay: collect the daily gift and spin the wheel when ready");
  cli.add_flag("--memory-report", o.memoryReport,
               "With --autoplay: add each level's peak resident memory to its line");
  addWholeNumber<int>(cli, "--tap-spread", 0, 1000, [&o](int ms) { o.tapSpreadMs = ms; },
                      "With --autoplay: each jump's tap lands a random 0 to MS milliseconds late");
  addWholeNumber<int>(cli, "--start-level", 1, kMaxLevels, [&o](int n) { o.startLevel = n; },
                      "Start the session at this level (written into the --profile folder)");
  cli.add_option("--ads", o.session.ads, "Rewarded videos: interactive, finish, skip, fail or none")
      ->check([](const std::string& mode) {
        return isAdMode(mode) ? "" : "expected interactive, finish, skip, fail or none";
      })
      ->type_name("MODE");
  cli.add_option_function<std::string>(
         "--ad-seconds",
         [&o](const std::string& text) {
           // The range is tested in double, before the value is narrowed to float. As in
           // addWholeNumber, the check below has run by now, so there is a value to dereference.
           o.session.adSeconds = float(*decimalNumber(text, 0, kMaxAdSeconds));
         },
         "Length of a simulated video in seconds")
      ->check([](const std::string& text) -> std::string {
        // The cast gives "600" in the message; std::to_string of the double would give
        // "600.000000".
        std::string expected = "expected a number of seconds from 0 to " +
                               std::to_string(int(kMaxAdSeconds));
        if (text.empty()) return "the number is empty; " + expected;
        return decimalNumber(text, 0, kMaxAdSeconds) ? "" : expected;
      })
      ->type_name("S");
  cli.add_flag("--offline", o.session.offline, "Behave as if the machine had no internet");
  cli.add_option("--settings", o.settings, "Settings file (default: settings.ini in the profile)")
      ->check(notEmpty);
  cli.add_option("--record", o.record, "Record the session's seed and inputs to FILE")
      ->check(notEmpty);
  cli.add_option("--replay", o.replay, "Play a recorded session back headless")->check(notEmpty);
  // An empty group name hides an option from CLI11's --help while it can still be given.
  cli.add_flag("--exit-after-first-frame", o.exitAfterFirstFrame,
               "Exit once the first frame is on screen (start-up measurement)")
      ->group("");
  cli.add_flag("--exit-at-home", o.exitAtHome,
               "Exit once the home screen's first frame is done (start-up measurement)")
      ->group("");
}

std::string versionLine() { return std::string("ringrise ") + RINGRISE_VERSION; }

// An empty result means "go on and run". With an exit code, `options` may be only partly filled
// and should not be used.
std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& options) {
  CLI::App cli{"Ringrise: tap to jump, climb the tower of turning rings.", "ringrise"};
  cli.set_version_flag("--version", versionLine(), "Print the game's version and exit");
  addOptions(cli, options);
  try {
    // The help and version exceptions derive from CLI::ParseError, so their handlers must come
    // first; otherwise --help would end in the last one, as an error with code 2. For them
    // cli.exit prints the text and returns 0.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "ringrise: " << e.what() << " (ringrise --help lists the options)\n";
    return 2;
  }
  // Runs after a successful parse, since it compares options that may come in any order on the
  // command line.
  if (std::string conflict = conflictBetween(options); !conflict.empty()) {
    std::cerr << "ringrise: " << conflict << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
