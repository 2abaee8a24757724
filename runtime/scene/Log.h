// The runtime's debug log: plain lines with a level, sent to every sink.
// Warnings and errors also go to stderr unless quiet; tests can capture lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  void info(std::string_view line) { write(LogLevel::Info, line); }
  void warning(std::string_view line) { write(LogLevel::Warning, line); }
  void error(std::string_view line) { write(LogLevel::Error, line); }
  void write(LogLevel level, std::string_view line);

  // Returns an id for removeSink.
  int addSink(Sink sink);
  void removeSink(int id);

  // When on, warnings and errors are echoed to stderr (on by default).
  void setEchoToStderr(bool on) { echo_ = on; }
  // When on, every line is also echoed to stdout (the --verbose switch).
  void setEchoAllToStdout(bool on) { echoAll_ = on; }

  // Keeps every line for tests to read.
  void setCapture(bool on) { capture_ = on; }
  const std::vector<std::string>& captured() const { return lines_; }
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clearCaptured() { lines_.clear(); }

 private:
  struct Entry {
    int id;
    Sink sink;
  };
  std::vector<Entry> sinks_;
  std::vector<std::string> lines_;
  int nextId_ = 1;
  bool echo_ = true;
  bool echoAll_ = false;
  bool capture_ = false;
};

}  // namespace rt
