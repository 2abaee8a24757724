// The player's progress: a typed key-value store kept in one SQLite database.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/platform/Preferences.h"
#include "runtime/scene/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class ProfileDatabase;
struct DatabaseLayout;

// Maps a text key to an int (32-bit), a float (32-bit IEEE, stored widened to a double
// so it reads back bit for bit) or a string (any bytes). All values are loaded into
// memory at open; reads come from memory and writes mark the key dirty.
//
// What is durable when:
// - After a set*: nothing yet; the value lives in memory only.
// - After commit() (the end of every frame): every write so far is in the database's
//   write-ahead log (WAL, synchronous=NORMAL). It survives the process being killed or
//   crashing; a power cut or an operating system crash may still lose recent frames.
// - After save(): the log is synced to the disk, so everything written so far survives
//   a power cut as well. The cooldown writers call it right after their write.
// - Every ~1000 commits SQLite copies the log into the database file and syncs both
//   (a few milliseconds in that frame); closing does the same and removes the log.
// - Destruction commits whatever is pending, so a normal exit loses nothing.
// A commit that fails (full disk, I/O error) keeps its writes pending and retries them at
// the next commit, logging the first failure and the recovery once each; reads keep
// returning the newest values meanwhile. writesFailing() tells the game, which says so
// on screen (see SaveWatch.h).
//
// One store per profile folder: the store holds a lock on the folder for its lifetime
// and is the only writer of its database. Main loop only (not thread-safe). It keeps a
// reference to `log`, which must outlive it.
class PrefStore final : public Preferences {
 public:
  struct Entry {
    std::string key;
    std::string kind;   // "int", "float" or "string"
    std::string value;  // decimal for numbers (floats in shortest exact form)
  };

  // How the open found the database file.
  struct OpenReport {
    enum class Outcome {
      Opened,      // this game's file, whole
      Created,     // no file (or an empty one): the store starts empty
      // Damaged: what could be read is in a fresh file, the damaged one aside; or values
      // that failed their own check (valuesDamaged), mended or kept as read in place.
      Salvaged,
      MovedAside,  // another application's file or an unknown older format, moved aside
      Migrated,    // an older format of this game, rewritten in this one, every value kept
    } outcome = Outcome::Created;
    size_t valuesKept = 0;  // values read from the file (all of them, unless Salvaged)
    std::string movedTo;    // the damaged or foreign file's new name (Salvaged, MovedAside)
    int migratedFrom = 0;   // the older format a migrated (or salvaged) file had, else 0
    // Values whose own check failed (Salvaged, the file kept in place unless SQLite also
    // found damage): repaired when one flipped bit explained it, the others kept as read.
    size_t valuesDamaged = 0;
    size_t valuesRepaired = 0;
  };

  // Of two values that a damaged file holds for one key, in the order they were read,
  // the one the salvage keeps (one of the two arguments). The game passes the rules
  // for its own keys; defaultMerge keeps the larger of two ints, otherwise the first.
  using MergeRule = std::function<const Entry&(const Entry& first, const Entry& second)>;
  static const Entry& defaultMerge(const Entry& first, const Entry& second);

  // Opens, creating if needed, the store in `folder` (database file "prefs.db"). What is
  // found in the file's place is sorted as ProfileDatabase.h describes: a damaged file of
  // this game is salvaged (`merge`, or defaultMerge, settles two rows of one key), a file
  // of format 1 is migrated, another application's file is moved aside, each with one line on
  // `log` (which echoes warnings to stderr) naming the new file; openReport() says which.
  // A folder that cannot be created or written, a read-only database file, a profile
  // already open in another running game, or a file written by a newer version of the
  // game or in a layout it does not know (which is left exactly as it was): returns null
  // and sets *error (if given) to one line naming the folder or file. The game does not
  // run when it could not keep the player's progress.
  static std::unique_ptr<PrefStore> open(const std::string& folder, Log& log, std::string* error,
                                         MergeRule merge = {});
  // The file's layout as ProfileDatabase opens and salvages it (for tests and tools).
  static DatabaseLayout databaseLayout(MergeRule merge = {});

  ~PrefStore() override;
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // A read of a key stored with another kind returns the fallback and logs one warning
  // for that key (once, until the key is written with another kind again).
  int getInt(std::string_view key, int fallback = 0) override;
  float getFloat(std::string_view key, float fallback = 0.0f) override;
  std::string getString(std::string_view key, std::string_view fallback = "") override;
  // Writing replaces the value and, if needed, the kind.
  void setInt(std::string_view key, int value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) const override;

  // End of a frame: every pending write reaches the database in one transaction.
  void commit() override;
  // commit(), then syncs the log to the disk (durable against a power cut). Costs one
  // disk flush when something was committed since the last save, nothing otherwise.
  void save() override;

  // Every key, sorted by key (byte order).
  std::vector<Entry> dump() const;
  // The database file.
  const std::string& path() const { return path_; }
  // Writes not yet in the database (pending after a failed commit, or before commit()).
  size_t pendingCount() const { return dirty_.size(); }
  const OpenReport& openReport() const { return report_; }
  // True from a commit or a sync that failed until the next one that succeeds (commits
  // retry a failed sync too); writeFailure() says why, in a few words ("database or disk
  // is full"), and is empty while writes succeed.
  bool writesFailing() const override { return commitFailures_ > 0 || syncFailures_ > 0; }
  const std::string& writeFailure() const override { return writeFailure_; }

 private:
  using Value = std::variant<int, float, std::string>;
  struct Slot {
    Value value;
    bool dirty = false;
    bool kindWarned = false;
  };
  using SlotMap = std::map<std::string, Slot, std::less<>>;

  PrefStore(std::string path, Log& log);
  // Reads every row into slots_; returns an SQLite result code.
  int load();
  // commit() without the retry of a failed sync.
  void commitWrites();
  // Syncs the log to the disk; false (logged once) on failure.
  bool syncLog();
  void set(std::string_view key, Value value);
  // The value of `key` if it holds kind `Kind`; logs the mismatch once otherwise.
  template <typename Kind>
  const Kind* find(std::string_view key, const char* wantedKind);
  // One transaction with every dirty slot; false (nothing cleared) on failure.
  bool writeDirty(std::string* message);
  // A failing operation logs its first failure, and its recovery, once.
  void noteFailure(int& failures, const std::string& line);
  void noteSuccess(int& failures, const std::string& line);

  std::string path_;
  Log& log_;
  int folderLock_ = -1;  // held for the store's life: one running game per profile
  std::unique_ptr<ProfileDatabase> database_;
  sqlite3* db_ = nullptr;  // database_'s connection
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  SlotMap slots_;
  std::vector<SlotMap::iterator> dirty_;
  bool unsynced_ = false;   // committed writes not yet synced by save()
  int commitFailures_ = 0;  // failed commits in a row
  int syncFailures_ = 0;    // failed syncs in a row
  size_t damagedRows_ = 0;  // rows whose check failed at load()
  std::string writeFailure_;
  OpenReport report_;
};

// The per-user profile folder: $XDG_DATA_HOME/ringrise, or $HOME/.local/share/ringrise
// when XDG_DATA_HOME is unset, empty or not absolute. Empty if no home folder is known.
std::string defaultProfileFolder();

}  // namespace rt
