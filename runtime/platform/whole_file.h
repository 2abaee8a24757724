// Writing a small file whole or not at all: the text goes into a temporary
// file beside the target, is flushed to the disk, and only then renamed over
// the target. A kill or a power cut at any moment leaves either the old file
// (or none) or the whole new one, never an empty or partial file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rt {

// The moments of a write, in order; a test stops a writing process at each of
// them to see what a kill there leaves.
enum class WriteStage {
  TempCreated,  // the temporary file exists, empty
  TempWritten,  // it holds the whole text, not yet synced
  TempSynced,   // synced to the disk; the target is as it was
  Renamed,      // the target is the new file; its folder is not yet synced
};

// `path` + this is the temporary file. One left by an earlier kill is never
// read; the next write replaces it.
inline constexpr const char* kWriteTempSuffix = ".tmp";

// Writes `text` to `path` as described above and syncs the folder after the
// rename. False, with the reason naming the file in `error`, when any step
// fails; then the target is untouched and the temporary file removed.
// `atStage`, when given, is called at each stage (tests).
bool writeWholeFile(const std::string& path, std::string_view text, std::string* error,
                    const std::function<void(WriteStage)>& atStage = {});

}  // namespace rt
