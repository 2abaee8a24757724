/*
 * Wraps SQLite's default VFS and puts itself in its place, so code under test needs no change to
 * meet disk errors. Opening a file places a small header before the inner file object and links it
 * into a list; each later call finds the inner object through that header and passes the call on.
 * Writes and syncs first ask the active FaultyVfs for an error code, and they keep a per-file flag
 * that unsyncedFiles() reads. The state is global and has no lock, so one FaultyVfs may exist at a
 * time, used from one thread.
 */
#include "tests/runtime/platform/faulty_vfs.h"

#include <sqlite3.h>

#include <cstdlib>

namespace test {
namespace {

// Null outside the lifetime of a FaultyVfs; file calls made then pass through without injected
// errors.
FaultyVfs* active = nullptr;
sqlite3_vfs* inner = nullptr;  // the default VFS this one wraps

// Our file: a header followed by the inner VFS's own file object.
struct File {
  // Has to stay the first member: SQLite holds a pointer to it, and the functions below cast that
  // pointer back to File.
  sqlite3_file base;
  // Points just behind this struct, into the same block that SQLite allocated.
  sqlite3_file* real;
  const char* name;  // owned by SQLite until the file is closed
  // Set by a write or a truncate and cleared by a sync that succeeded.
  bool unsynced;
  File* next;  // the list of open files
};
File* openFiles = nullptr;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
const sqlite3_io_methods* methodsOf(sqlite3_file* f) { return realOf(f)->pMethods; }

// Takes the file out of the list before closing it, since SQLite may free both the memory and the
// name afterwards.
int fileClose(sqlite3_file* f) {
  for (File** link = &openFiles; *link; link = &(*link)->next) {
    if (*link == reinterpret_cast<File*>(f)) {
      *link = (*link)->next;
      break;
    }
  }
  return methodsOf(f)->xClose(realOf(f));
}
int fileRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return methodsOf(f)->xRead(realOf(f), out, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  // An injected failure returns before the flag is set, because nothing reached the inner file.
  if (active && active->writeError()) return active->writeError();
  reinterpret_cast<File*>(f)->unsynced = true;
  return methodsOf(f)->xWrite(realOf(f), data, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
  // A change of length can be lost just like data, so it counts as unsynced. The injected write
  // error does not apply here.
  reinterpret_cast<File*>(f)->unsynced = true;
  return methodsOf(f)->xTruncate(realOf(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
  // Returning early keeps the file marked as unsynced, as does an error from the inner sync.
  if (active && active->syncError()) return active->syncError();
  int rc = methodsOf(f)->xSync(realOf(f), flags);
  if (rc == SQLITE_OK) reinterpret_cast<File*>(f)->unsynced = false;
  return rc;
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
  return methodsOf(f)->xFileSize(realOf(f), size);
}
int fileLock(sqlite3_file* f, int level) { return methodsOf(f)->xLock(realOf(f), level); }
int fileUnlock(sqlite3_file* f, int level) { return methodsOf(f)->xUnlock(realOf(f), level); }
int fileCheckReservedLock(sqlite3_file* f, int* out) {
  return methodsOf(f)->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
  return methodsOf(f)->xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) { return methodsOf(f)->xSectorSize(realOf(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) {
  return methodsOf(f)->xDeviceCharacteristics(realOf(f));
}
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return methodsOf(f)->xShmMap(realOf(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return methodsOf(f)->xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { methodsOf(f)->xShmBarrier(realOf(f)); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
  return methodsOf(f)->xShmUnmap(realOf(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return methodsOf(f)->xFetch(realOf(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return methodsOf(f)->xUnfetch(realOf(f), offset, p);
}

// Version 3 tells SQLite that the shared-memory and fetch entries are filled. Each forwards to the
// same entry of the inner file, which therefore has to provide it.
const sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = fileClose,
    .xRead = fileRead,
    .xWrite = fileWrite,
    .xTruncate = fileTruncate,
    .xSync = fileSync,
    .xFileSize = fileSize,
    .xLock = fileLock,
    .xUnlock = fileUnlock,
    .xCheckReservedLock = fileCheckReservedLock,
    .xFileControl = fileControl,
    .xSectorSize = fileSectorSize,
    .xDeviceCharacteristics = fileDeviceCharacteristics,
    .xShmMap = fileShmMap,
    .xShmLock = fileShmLock,
    .xShmBarrier = fileShmBarrier,
    .xShmUnmap = fileShmUnmap,
    .xFetch = fileFetch,
    .xUnfetch = fileUnfetch,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // SQLite allocates szOsFile bytes per file, which the constructor sets to this header plus the
  // inner size, so the inner object fits behind it.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // Cleared first, so that SQLite does not try to close a file whose open failed.
  file->base.pMethods = nullptr;
  // SQLite passes a null name for temporary files, and building a string from null would be
  // undefined.
  file->name = name ? name : "(temporary)";
  file->unsynced = false;
  int rc = inner->xOpen(inner, name, file->real, flags, outFlags);
  // SQLite closes a file only if its methods are set; the inner file decides that.
  if (file->real->pMethods) {
    file->base.pMethods = &kMethods;
    file->next = openFiles;
    openFiles = file;
  }
  return rc;
}

// Static because SQLite keeps the pointer for as long as the VFS is registered.
sqlite3_vfs wrapper;

}  // namespace

FaultyVfs::FaultyVfs() {
  inner = sqlite3_vfs_find(nullptr);
  // Starts as a copy, so operations on paths, such as deleting, go straight to the inner
  // functions; opening is the one replaced.
  wrapper = *inner;
  wrapper.pNext = nullptr;
  wrapper.zName = "ringrise-faulty";
  // Has to count both parts, or the inner VFS would write past the end of the block.
  wrapper.szOsFile = int(sizeof(File)) + inner->szOsFile;
  wrapper.xOpen = vfsOpen;
  active = this;
  // The 1 makes it the default, so connections opened from here on without a VFS name use it.
  sqlite3_vfs_register(&wrapper, 1);
}

// Copies the names, so the result stays valid after the files are closed. A file that has been
// closed is no longer listed, even if it was not synced.
std::vector<std::string> FaultyVfs::unsyncedFiles() const {
  std::vector<std::string> names;
  for (File* file = openFiles; file; file = file->next) {
    if (file->unsynced) names.emplace_back(file->name);
  }
  return names;
}

FaultyVfs::~FaultyVfs() {
  sqlite3_vfs_unregister(&wrapper);
  // Registering the inner VFS again with 1 makes it the default once more.
  sqlite3_vfs_register(inner, 1);
  active = nullptr;
}

}  // namespace test
