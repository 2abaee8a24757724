/*
 * Sends each line to the capture buffer, the console and the sinks, in that order, and searches
 * the captured lines.
 */
#include "runtime/scene/Log.h"

#include <algorithm>
#include <cstdio>

namespace rt {

void Log::write(LogLevel level, std::string_view line) {
  if (capture_) lines_.emplace_back(line);
  // Echoing everything takes precedence, so a warning is then printed once, on stdout and without
  // its prefix.
  if (echoAll_) {
    std::fprintf(stdout, "%.*s\n", int(line.size()), line.data());
  } else if (echo_ && level != LogLevel::Info) {
    std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::Warning ? "warning" : "error",
                 int(line.size()), line.data());
  }
  for (auto& e : sinks_) e.sink(level, line);
}

int Log::addSink(Sink sink) {
  int id = nextId_++;
  sinks_.push_back({id, std::move(sink)});
  return id;
}

void Log::removeSink(int id) {
  std::erase_if(sinks_, [id](const Entry& e) { return e.id == id; });
}

bool Log::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one. Only lines written
// while capture was on are searched.
size_t Log::count(std::string_view fragment) const {
  return size_t(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  }));
}

}  // namespace rt
