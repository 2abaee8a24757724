// Where the profile folder is kept between sessions. On the desktop its files
// are on the disk, and what SQLite committed there is kept. In the browser the
// folder lives in the page's memory and is copied to the browser's storage
// (IndexedDB) after each change: see profile_sync_browser.js.
#pragma once

namespace rt {

// The profile folder's files changed (a commit wrote something, an open mended,
// salvaged or moved a file aside). Cheap, and safe to call every frame: the
// browser starts one copy at a time and folds the changes made meanwhile into
// one more.
void profileFilesChanged();

// How many pages a profile database's write-ahead log may hold before SQLite
// folds it into the database, and about the size (in pages) its file is cut
// back to then; 0 leaves SQLite's own (1000 pages, never cut). The browser
// copies a changed file whole, so it keeps the log small.
int profileLogPages();

}  // namespace rt
