/*
 * Reads, checks and writes the platform settings, all driven by the table kFields. The constructor
 * fills a Settings with the table's defaults; load() reads the file and hands its text to parse(),
 * which splits it into lines and passes each pair through set(), where the key's validator
 * decides. A refused value leaves the member as it was, so parsing goes on to the end and yields a
 * usable object whatever the text holds. defaultsFileText() walks the same table, and its output
 * parses back to the defaults.
 */
#include "runtime/platform/Settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace rt {

namespace {

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// An empty value is refused here, so the validators that only forward to this one refuse it too.
bool charsIn(std::string_view v, size_t maxLength, std::string_view extra) {
  if (v.empty() || v.size() > maxLength) return false;
  for (char c : v)
    if (!isAlnum(c) && extra.find(c) == std::string_view::npos) return false;
  return true;
}

bool validUnitId(std::string_view v) { return charsIn(v, 128, "._:/~-"); }
bool validGameId(std::string_view v) { return charsIn(v, 64, "._-"); }
bool validPlacement(std::string_view v) { return charsIn(v, 64, "_"); }

bool validAnalyticsKey(std::string_view v) {
  if (v.empty()) return true;  // no key
  if (v.size() != 32) return false;
  for (char c : v)
    if (!isLowerHex(c)) return false;
  return true;
}

bool validHost(std::string_view v) {
  if (v.empty() || v.size() > 253) return false;
  size_t start = 0;
  // The test is <= so that a trailing dot gets one more pass: for "example." start becomes 8, the
  // size, the label is empty and the host is refused.
  while (start <= v.size()) {
    size_t dot = v.find('.', start);
    std::string_view label = v.substr(start, dot == std::string_view::npos ? v.npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    if (!charsIn(label, 63, "-")) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

bool validProductName(std::string_view v) {
  if (v.empty() || v.size() > 64) return false;
  // The bytes are read as unsigned: where char is signed, UTF-8 bytes from 0x80 up would be
  // negative and count as control characters.
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool validPlayerName(std::string_view v) {
  if (v.size() > 24 * 4) return false;  // up to 24 characters of UTF-8
  size_t characters = 0;
  // Counts the bytes that start a character, since UTF-8 continuation bytes have the form
  // 10xxxxxx. For "é" (C3 A9) the C3 counts and the A9 does not, giving 1.
  for (unsigned char c : v) characters += (c & 0xC0) != 0x80;
  return characters <= 24 && validProductName(v);
}

// Needs at least two dot-separated parts, each starting with a letter: "com.ringrise.game" has
// three and passes, "game" has one and fails, and "com.2d" fails on its digit.
bool validApplicationId(std::string_view v) {
  if (v.size() > 150) return false;
  int parts = 0;
  size_t start = 0;
  while (true) {
    size_t dot = v.find('.', start);
    std::string_view part = v.substr(start, dot == std::string_view::npos ? v.npos : dot - start);
    bool letterFirst = !part.empty() && ((part[0] >= 'a' && part[0] <= 'z') ||
                                         (part[0] >= 'A' && part[0] <= 'Z'));
    if (!letterFirst || !charsIn(part, 150, "_")) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts >= 2;
}

// The one table of keys: the parser, the defaults and the documented file all
// come from it.
struct Field {
  const char* key;
  // A pointer to member, so that one loop or lookup can reach the right string in whichever
  // Settings object is at hand.
  std::string Settings::*member;
  const char* defaultValue;
  bool (*valid)(std::string_view);
  const char* expected;  // what a good value looks like, for messages
  const char* about;     // what it holds, for the documented file
  bool secret;           // never repeated in a message
};

// The constructor assigns the defaults without running the validators, so a new row's default must
// satisfy its own validator. The order of the rows is the order of the documented file.
const Field kFields[] = {
    {"banner_unit_id", &Settings::bannerUnitId, "sim-banner-0001", validUnitId,
     "letters, digits and . _ : / ~ - (at most 128)", "ad unit of the banner", false},
    {"interstitial_unit_id", &Settings::interstitialUnitId, "sim-interstitial-0001", validUnitId,
     "letters, digits and . _ : / ~ - (at most 128)", "ad unit of the interstitial", false},
    {"rewarded_unit_id", &Settings::rewardedUnitId, "sim-rewarded-0001", validUnitId,
     "letters, digits and . _ : / ~ - (at most 128)", "ad unit of the rewarded video", false},
    {"video_game_id", &Settings::videoGameId, "1000001", validGameId,
     "letters, digits and . _ - (at most 64)", "game id at the video-ad network", false},
    {"video_placement", &Settings::videoPlacement, "rewardedVideo", validPlacement,
     "letters, digits and _ (at most 64)", "placement of the rewarded video", false},
    {"analytics_key", &Settings::analyticsKey, "", validAnalyticsKey,
     "32 lowercase hex characters, or nothing for no key",
     "analytics key: 32 lowercase hex characters; empty runs without a key", true},
    {"store_host", &Settings::storeHost, "play.example.com", validHost,
     "a host name such as play.example.com", "host of the store page", false},
    {"product_name", &Settings::productName, "Ringrise", validProductName,
     "1 to 64 printable characters", "the name shown to the player", false},
    {"application_id", &Settings::applicationId, "com.ringrise.game", validApplicationId,
     "a reverse-domain id such as com.example.game", "reverse-domain application id", false},
    {"player_name", &Settings::playerName, "You", validPlayerName,
     "1 to 24 printable characters", "the player's name on the leaderboards", false},
};

const Field* findField(std::string_view key) {
  for (auto& f : kFields)
    if (key == f.key) return &f;
  return nullptr;
}

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// A piece of the file as a message shows it: quoted, on one line.
std::string shownAs(std::string_view text) {
  std::string out = "\"";
  size_t shown = 0;
  for (unsigned char c : text) {
    // The limit counts input bytes, not output: a control byte takes four characters when escaped,
    // so the quoted text can be longer than 80.
    if (++shown > 80) {
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace

Settings::Settings() {
  for (auto& f : kFields) this->*f.member = f.defaultValue;
}

std::string Settings::set(std::string_view key, std::string_view value) {
  const Field* f = findField(key);
  if (!f) return "unknown key";
  // The check comes before the assignment, which is what lets parse() report the value still in
  // place after a refusal.
  if (!f->valid(value)) return std::string("expected ") + f->expected;
  this->*f->member = std::string(value);
  return {};
}

Settings Settings::parse(std::string_view text, std::string_view source, Log& log) {
  Settings s;
  std::string where(source);
  // A file that is not settings at all would otherwise give a warning per line.
  constexpr size_t kShownProblems = 10;
  size_t problems = 0;
  auto warn = [&](size_t line, const std::string& message) {
    if (++problems <= kShownProblems)
      log.warning("settings: " + where + ":" + std::to_string(line) + ": " + message);
  };
  // A byte order mark from a Windows editor is not part of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // std::less<> lets find() take a string_view without building a string for the lookup.
  std::map<std::string, size_t, std::less<>> seenOn;
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // The last line may have no newline; then the whole rest is consumed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // Only the first '=' splits the line, so "product_name = a=b" gives the value a=b.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      warn(lineNumber, "not a \"key = value\" line: " + shownAs(line) + "; ignored");
      continue;
    }
    std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    // The size test keeps a lone quote from serving as both ends. Trimming was done before this,
    // so spaces inside the quotes survive, and "" gives an empty value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    const Field* f = findField(key);
    if (!f) {
      warn(lineNumber, "unknown key " + shownAs(key) + "; ignored");
      continue;
    }
    if (auto it = seenOn.find(key); it != seenOn.end())
      warn(lineNumber, std::string(f->key) + " is set again (first on line " +
                           std::to_string(it->second) + "); the later value counts");
    seenOn[std::string(key)] = lineNumber;
    std::string refusal = s.set(key, value);
    if (refusal.empty()) continue;
    // set() changed nothing, so this is the default or the value an earlier line gave.
    std::string kept = s.*f->member;
    // For a secret field neither the refused value nor the kept one goes into the message, only
    // whether a key is in place.
    std::string shown = f->secret ? "" : ": " + shownAs(value);
    std::string keeping = f->secret ? (kept.empty() ? "no key" : "the earlier key") : shownAs(kept);
    warn(lineNumber, "bad value for " + std::string(f->key) + shown + " (" + refusal +
                         "); keeping " + keeping);
  }
  // With 12 problems, ten are logged one by one and this line reports the other 2.
  if (problems > kShownProblems)
    log.warning("settings: " + where + ": " + std::to_string(problems - kShownProblems) +
                " more lines with problems not shown; they were ignored");
  return s;
}

Settings Settings::load(const std::string& path, Log& log, bool required) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    std::string line = "settings: no file at '" + path + "'; using the defaults";
    required ? log.warning(line) : log.info(line);
    return Settings{};
  }
  // The status follows links, so a link to a regular file passes. A directory or a pipe stops
  // here, before an open that could block on a pipe.
  if (!std::filesystem::is_regular_file(status)) {
    log.warning("settings: '" + path + "' is not a file; using the defaults");
    return Settings{};
  }
  auto size = std::filesystem::file_size(path, ec);
  // When the size cannot be read, the limit is skipped and the read below decides.
  if (!ec && size > kMaxFileBytes) {
    log.warning("settings: '" + path + "' is " + std::to_string(size) +
                " bytes, too large for a settings file; using the defaults");
    return Settings{};
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Copying an empty file sets the fail bit on `text`, not on `in`, so it is parsed as empty text
  // and gives the defaults without a warning.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    log.warning("settings: cannot read '" + path + "'; using the defaults");
    return Settings{};
  }
  return parse(text.str(), path, log);
}

std::string Settings::defaultsFileText() {
  std::string out =
      "# Ringrise platform settings: one \"key = value\" a line; '#' starts a comment.\n"
      "# Delete a line to get its default back.\n";
  for (auto& f : kFields) {
    out += "\n# " + std::string(f.about) + "\n";
    // The empty analytics key is written as a bare "analytics_key = ", which its validator accepts
    // when the file is read back.
    out += std::string(f.key) + " = " + f.defaultValue + "\n";
  }
  return out;
}

bool Settings::writeDefaultsFile(const std::string& path, Log& log,
                                 const std::function<void(WriteStage)>& atStage) {
  std::error_code ec;
  // A file of no bytes holds no setting, only the defaults: it is what an
  // older version left when it was killed during this write.
  auto status = std::filesystem::symlink_status(path, ec);
  bool empty = std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) == 0 &&
               !ec;
  // symlink_status does not follow links, so a link counts as existing, even one whose target is
  // gone, and is left alone. True therefore means that nothing needed writing, or that the write
  // below succeeded.
  if (std::filesystem::exists(status) && !empty) return true;
  auto folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder to create. The error code is not examined here: if the
  // folder could not be made, the write fails and gives the one warning.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::string error;
  if (!writeWholeFile(path, defaultsFileText(), &error, atStage)) {
    log.warning("settings: cannot write the defaults: " + error);
    return false;
  }
  return true;
}

}  // namespace rt
