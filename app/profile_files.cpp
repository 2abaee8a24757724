/*
 * Names the files that make up a profile and tells whether two paths lead to one file. Together
 * they let a caller compare an output path with each profile file before writing to it.
 */
#include "app/profile_files.h"

#include <filesystem>
#include <system_error>

#include "runtime/platform/AnalyticsLog.h"
#include "runtime/platform/LocalGameServices.h"
#include "runtime/platform/Settings.h"

namespace fs = std::filesystem;

namespace app {

std::string servicesPath(const std::string& prefsPath) {
  return (fs::path(prefsPath).parent_path() / rt::LocalGameServices::kFileName).string();
}

std::vector<std::string> profileFiles(const std::string& prefsPath,
                                      const std::string& settingsPath) {
  fs::path folder = fs::path(prefsPath).parent_path();
  std::vector<std::string> files;
  // Each database adds four names, so the list has ten entries in all. They are names only:
  // nothing here asks whether the files exist.
  for (const fs::path& db : {fs::path(prefsPath), fs::path(servicesPath(prefsPath))}) {
    files.push_back(db.string());
    for (const char* companion : {"-wal", "-shm", "-journal"})
      files.push_back(db.string() + companion);
  }
  files.push_back((folder / rt::AnalyticsLog::kFileName).string());
  files.push_back(settingsPath.empty() ? (folder / rt::Settings::kFileName).string()
                                       : settingsPath);
  return files;
}

namespace {

// `path` made absolute, its folders' links and ".." resolved, and a link at
// its end followed even when its target does not exist yet (writing through
// it would create the target).
fs::path resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  // The cap ends a chain of links that loops back on itself.
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own folder, not from the working directory.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  fs::path canonical = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : canonical;
}

}  // namespace

bool isSameFile(const std::string& path, const std::string& file) {
  std::error_code ec;
  // Compares the files themselves, which is what finds hard links. It cannot match a file that
  // does not exist yet, so the resolved paths are compared next.
  if (fs::equivalent(path, file, ec)) return true;
  return resolved(path) == resolved(file);
}

}  // namespace app
