// AnalyticsLog: the analytics event logger, kept on this machine. Every event
// is appended as one line to a log file in the profile folder:
//
//   2025-03-14T09:26:53.589Z<TAB>event<TAB>LevelComplete
//   2025-03-14T09:26:50.001Z<TAB>session<TAB>started, api key set
//
// (UTC timestamps, milliseconds). Nothing leaves the machine. The API key is
// never written anywhere: the session line says only whether one was given.
// Control characters in an event name become '?', so one event is one line.
//
// The logging switch is the SDK's own diagnostic output: when on, every event
// is echoed to the debug log as well. Events are written to the file whether
// it is on or not, and before initialize() too, so none is lost.
// A file that cannot be opened or written gives one error line and the
// logger carries on without it (it tries again at the next event).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/platform/services.h"
#include "runtime/scene/Log.h"

namespace rt {

class AnalyticsLog final : public AnalyticsLogger {
 public:
  static constexpr const char* kFileName = "analytics.log";
  // Keeps a reference to `log`, which must outlive the logger.
  AnalyticsLog(std::string filePath, Log& log);
  ~AnalyticsLog() override;
  AnalyticsLog(const AnalyticsLog&) = delete;
  AnalyticsLog& operator=(const AnalyticsLog&) = delete;

  void setLoggingEnabled(bool on) override { echo_ = on; }
  bool loggingEnabled() const { return echo_; }
  // Starts a session; a second call only notes the new key's presence.
  void initialize(std::string_view apiKey) override;
  bool isInitialized() const { return initialized_; }
  bool hasApiKey() const { return hasKey_; }
  void logEvent(std::string_view name) override;
  // Lines written so far by this logger.
  size_t linesWritten() const { return lines_; }
  const std::string& path() const { return path_; }

 private:
  void append(std::string_view kind, std::string_view text);
  bool ensureOpen();

  std::string path_;
  Log& log_;
  std::FILE* file_ = nullptr;
  bool echo_ = false;
  bool initialized_ = false;
  bool hasKey_ = false;
  bool failureLogged_ = false;
  size_t lines_ = 0;
};

}  // namespace rt
