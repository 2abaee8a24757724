// The files a profile folder lives on, so that an output option (--record,
// --screenshot) never writes over the player's progress, and the check that
// an output file can be written at all, made before the session.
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

// Empty when `path` (through a link at its end too) can be written as a file:
// a regular file that can be opened for writing, or a new file its folder
// takes. Otherwise why not: a folder, a device, a pipe or a socket (never
// opened), no such folder, or the system's reason. Nothing is changed: an
// existing file is opened without truncating it, a new one is made and
// removed again.
std::string whyCannotWrite(const std::string& path);

}  // namespace app
