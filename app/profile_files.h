// The files a profile folder lives on, so that an output option (--record,
// --screenshot) never writes over the player's progress.
#pragma once

#include <string>
#include <vector>

namespace app {

// The profile's own files: the preference database `prefsPath` and the
// services database beside it (each with the -wal, -shm and -journal files
// SQLite keeps next to it), the analytics log, and the settings file the game
// reads (`settingsPath`, or settings.ini in the folder when empty). The
// profile's lock is held on the folder itself, so there is no lock file.
std::vector<std::string> profileFiles(const std::string& prefsPath,
                                      const std::string& settingsPath);

// The game services database beside the preference database `prefsPath`.
std::string servicesPath(const std::string& prefsPath);

// True when `path` names `file`, through any route: relative or absolute,
// "..", symbolic links, or a hard link to an existing file.
bool isSameFile(const std::string& path, const std::string& file);

}  // namespace app
