// The browser keeps the profile folder on IndexedDB: profile_sync_browser.js
// mounts it before the game starts and copies it there when asked.
#include <emscripten.h>

#include "runtime/platform/profile_sync.h"

namespace rt {

namespace {

// clang-format off
EM_JS(void, syncProfileFolder, (), {
  if (Module.ringriseProfile) Module.ringriseProfile.sync();
});
// clang-format on

}  // namespace

void profileFilesChanged() { syncProfileFolder(); }

// A commit copies the log whole to IndexedDB: at most 32 pages (128 KiB) of it.
int profileLogPages() { return 32; }

}  // namespace rt
