// An SQLite VFS for tests that passes everything to the default one but can fail writes
// or syncs on demand, as a full disk or a failing drive would, and tells which files
// hold writes that a power cut could still lose (written since their last sync).
#pragma once

#include <string>
#include <vector>

namespace test {

class FaultyVfs {
 public:
  // Registers the VFS as SQLite's default; the destructor restores the previous default.
  FaultyVfs();
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // While set (an SQLite result code such as SQLITE_FULL), every write fails with it.
  void failWrites(int code) { writeError_ = code; }
  // While set, every sync fails with it.
  void failSyncs(int code) { syncError_ = code; }
  void heal() { writeError_ = syncError_ = 0; }

  // Open files with writes since their last sync.
  std::vector<std::string> unsyncedFiles() const;

  int writeError() const { return writeError_; }
  int syncError() const { return syncError_; }

 private:
  int writeError_ = 0;
  int syncError_ = 0;
};

}  // namespace test
