// Settings: the identifiers and keys the platform services need, read from a
// plain text file (by default "settings.ini" in the profile folder, or the
// file named on the command line), never built into the code.
//
// The file is "key = value" lines; blank lines and lines starting with '#' or
// ';' are ignored; spaces around keys and values are trimmed, and a value may
// be put in double quotes. The keys, what they hold and their defaults:
//
//   banner_unit_id        ad unit of the banner              sim-banner-0001
//   interstitial_unit_id  ad unit of the interstitial        sim-interstitial-0001
//   rewarded_unit_id      ad unit of the rewarded video      sim-rewarded-0001
//   video_game_id         game id at the video-ad network    1000001
//   video_placement       placement of the rewarded video    rewardedVideo
//   analytics_key         32 lowercase hex characters        (none: empty)
//   store_host            host of the store page             play.example.com
//   product_name          the name shown to the player       Ringrise
//   application_id        reverse-domain application id      com.ringrise.game
//   player_name           the player's name on leaderboards  You
//
// There is no built-in analytics key: without one in the file, analytics runs
// without a key. An unknown key, a bad value, a line that is not "key = value"
// and a key given twice each get one warning naming the file, the line and the
// key; the default (or the earlier good value) is kept and nothing stops. A
// bad analytics key is never repeated in a message.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/platform/whole_file.h"
#include "runtime/scene/Log.h"

namespace rt {

class Settings {
 public:
  static constexpr const char* kFileName = "settings.ini";
  // A larger file is not a settings file: the defaults are used.
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  std::string bannerUnitId;
  std::string interstitialUnitId;
  std::string rewardedUnitId;
  std::string videoGameId;
  std::string videoPlacement;
  std::string analyticsKey;
  std::string storeHost;
  std::string productName;
  std::string applicationId;
  std::string playerName;

  // Every value at its default.
  Settings();

  // Reads `path` over the defaults. A missing file gives the defaults and one
  // line: a warning when the file was asked for (`required`), otherwise info.
  static Settings load(const std::string& path, Log& log, bool required = false);
  // Reads settings text; `source` names it in messages.
  static Settings parse(std::string_view text, std::string_view source, Log& log);

  // Sets one key; returns an empty string, or why the value was refused
  // ("unknown key" or what a good value looks like). Nothing changes on refusal.
  std::string set(std::string_view key, std::string_view value);

  // A settings file listing every key at its default, with what it holds.
  static std::string defaultsFileText();
  // Writes defaultsFileText() to `path` (a new file only; an existing one is
  // left alone, unless it is empty). The file is written whole or not at all
  // (writeWholeFile): a kill during the write never leaves an empty or partial
  // file. False, with one warning, when it cannot be written. `atStage` as in
  // writeWholeFile (tests).
  static bool writeDefaultsFile(const std::string& path, Log& log,
                                const std::function<void(WriteStage)>& atStage = {});
};

}  // namespace rt
