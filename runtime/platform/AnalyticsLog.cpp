/*
 * Turns each session start and event into one tab-separated line: the public calls build the text,
 * append stamps and writes it, and ensureOpen opens the file when first needed. file_ is null
 * until then and again after a failed write, so the next append reopens it. Open and write
 * failures share failureLogged_, which only a successful write clears, so a run of failures gives
 * one error line.
 */
#include "runtime/platform/AnalyticsLog.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace rt {

namespace {

std::string utcTimestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[40];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  // Zero padding keeps the fraction three digits wide: 7 ms gives ".007Z".
  std::snprintf(text + n, sizeof text - n, ".%03dZ", int(ms));
  return text;
}

std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Read as unsigned, so UTF-8 bytes from 0x80 up are kept; as negative chars they would pass the
  // < 0x20 test. A tab becomes '?' too, so a name cannot add a field.
  for (unsigned char c : text) out += c < 0x20 || c == 0x7f ? '?' : char(c);
  return out;
}

}  // namespace

AnalyticsLog::AnalyticsLog(std::string filePath, Log& log) : path_(std::move(filePath)), log_(log) {}

AnalyticsLog::~AnalyticsLog() {
  if (file_) std::fclose(file_);
}

bool AnalyticsLog::ensureOpen() {
  if (file_) return true;
  if (path_.empty()) return false;
  std::error_code ec;
  auto folder = std::filesystem::path(path_).parent_path();
  // With ec passed this does not throw; a missing folder shows up as the fopen failure below.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  file_ = std::fopen(path_.c_str(), "a");
  if (!file_ && !failureLogged_) {
    log_.error("analytics: cannot open '" + path_ + "'; events are not kept until it can be");
    failureLogged_ = true;
  }
  return file_ != nullptr;
}

void AnalyticsLog::append(std::string_view kind, std::string_view text) {
  if (!ensureOpen()) return;
  std::string line = utcTimestamp() + "\t" + std::string(kind) + "\t" + std::string(text) + "\n";
  bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
  // Flushed at once: a crash right after an event must not lose it.
  ok = std::fflush(file_) == 0 && ok;
  if (!ok) {
    if (!failureLogged_) log_.error("analytics: cannot write to '" + path_ + "'");
    failureLogged_ = true;
    std::fclose(file_);
    file_ = nullptr;
    return;
  }
  failureLogged_ = false;
  ++lines_;
}

void AnalyticsLog::initialize(std::string_view apiKey) {
  // Read before the flag is set, so the first call logs "started" and later ones "restarted".
  bool again = initialized_;
  initialized_ = true;
  hasKey_ = !apiKey.empty();
  std::string what = std::string(again ? "restarted" : "started") +
                     (hasKey_ ? ", api key set" : ", no api key");
  append("session", what);
  if (echo_) log_.info("analytics: session " + what);
}

void AnalyticsLog::logEvent(std::string_view name) {
  std::string clean = oneLine(name);
  if (clean.empty()) clean = "(unnamed)";
  append("event", clean);
  if (echo_) log_.info("analytics: event " + clean);
}

}  // namespace rt
