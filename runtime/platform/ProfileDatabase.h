// Opening one of the profile's SQLite databases (the preference store's prefs.db, the
// game services' services.db): one check for both, and one answer for every kind of file
// that can be found in a database's place.
//
// The open, in order:
//   1. The file and its -wal are read as bytes (no SQLite, no lock, nothing written) and
//      the database they hold is built in memory, the log's committed frames laid over
//      the file (database_image.h). Everything in step 2 looks at that copy, so a file
//      that is refused is left byte for byte as it was, with nothing created beside it.
//   2. The copy is classified:
//      - no file, an empty file, or an empty database: a fresh one is made (Created);
//      - no SQLite header, or another application id: not this game's file; it is moved
//        aside untouched with its companions as "<name>.foreign-<time>" (MovedAside);
//      - this game's id with an older format version the layout can migrate: that
//        format's own check (steps 2 and 3 with its layout), then its rows are rewritten
//        into this layout in one transaction (Migrated); a damaged one is salvaged
//        straight into this layout. An older version it cannot migrate: moved aside as
//        "<name>.older-<time>" (MovedAside). A newer version: refused, for that version
//        of the game;
//      - this game's id and version, but a header SQLite will not read or write, table
//        definitions that do not parse, or that differ from ours by a few bytes only
//        (damaged text): salvaged (below);
//      - definitions that parse and differ by more than a few bytes: a layout this game
//        does not know; refused.
//   3. This game's file of this version is opened for the session (write-ahead log,
//      exclusive lock, synchronous=NORMAL), given the full integrity check (which finds
//      what the quick one does not: rows out of key order, a constraint that no longer
//      holds) and a write probe: the layout's probe statements in a transaction that is
//      rolled back. A failure of either, due to the file, means the file is damaged.
//   4. Salvage: every row that can still be read (SQLite's own reading of the copy up to
//      the damage from both ends, then the pages themselves, cell by cell, and pages cut
//      off from their tree) is checked by the table's `accepts`, two rows of one key are
//      merged by the table's `prefersSecond`, and the rows go into a fresh database built
//      beside the file ("<name>.new"). Then the damaged files are moved aside as
//      "<name>.damaged-<time>" (the log as "...-wal", so SQLite can still open the pair)
//      and the fresh file takes the database's name. One warning line says how many
//      values were kept and where the damaged files went.
// A refusal or a failure returns null with one line in *error; the file is left where
// it was (a rename that fails is undone), and a salvage that cannot finish removes what
// it built. Times in names are local, to the second, with "-2", "-3" ... when taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/database_image.h"
#include "runtime/scene/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

struct DatabaseLayout {
  // How messages name the file: "profile database", "game services database".
  std::string description;
  int32_t applicationId = 0;  // marks the file as this game's (PRAGMA application_id)
  int32_t formatVersion = 1;  // the version of this layout (PRAGMA user_version)

  struct Table {
    std::string name;
    // The CREATE TABLE statement exactly as SQLite keeps it in its schema.
    std::string createSql;
    // Whether a row read out of a damaged file is one this table can hold: its number of
    // columns and their types. A row it refuses is not salvaged.
    std::function<bool(const dbimage::Row&)> accepts;
    // Of two accepted rows with one key (the first column) that a damaged file holds, in
    // the order they were read: true to keep `second`. Empty: the first row read stays.
    std::function<bool(const dbimage::Row& first, const dbimage::Row& second)> prefersSecond;
  };
  std::vector<Table> tables;

  // Statements that must succeed inside a write transaction (which is rolled back) for
  // the file to be usable: one of each kind of write the owner makes.
  std::vector<std::string> writeProbe;

  // An older format this layout takes over: a file of that format is checked as that
  // format (its own tables and probe), and each of its rows is rewritten for table
  // `table` of this layout by `upgrade` (a row it cannot take: false, and it is left out).
  struct Migration {
    std::shared_ptr<const DatabaseLayout> from;
    std::function<bool(size_t table, const dbimage::Row& old, dbimage::Row* upgraded)> upgrade;
  };
  std::vector<Migration> migrations;
};

class ProfileDatabase {
 public:
  enum class Outcome { Opened, Created, Salvaged, MovedAside, Migrated };

  // Opens, creating if needed, the database at `path` (its folder must exist). Warnings
  // about a file salvaged or moved aside go to `log`. On a refusal (a newer format or an
  // unknown layout) *refused is set, if given; on any failure returns null with one line
  // naming the file in *error.
  static std::unique_ptr<ProfileDatabase> open(const std::string& path,
                                               const DatabaseLayout& layout, Log& log,
                                               std::string* error, bool* refused = nullptr);

  // Whether open() would refuse the file at `path`: the refusal's line, or empty. Reads
  // the file and changes nothing.
  static std::string refusal(const std::string& path, const DatabaseLayout& layout);

  ~ProfileDatabase();
  ProfileDatabase(const ProfileDatabase&) = delete;
  ProfileDatabase& operator=(const ProfileDatabase&) = delete;

  // The open connection, owned by this object: closing it checkpoints the log into the
  // file. Statements prepared on it must be finalized before this object goes.
  sqlite3* handle() const { return db_; }
  Outcome outcome() const { return outcome_; }
  // The format version a migrated file had (0 unless Migrated, or Salvaged from an older
  // format).
  int32_t migratedFrom() const { return migratedFrom_; }
  // Rows written into the fresh database by a salvage or a migration (0 otherwise).
  size_t valuesKept() const { return valuesKept_; }
  // The name the damaged or foreign file was moved to (empty unless Salvaged or MovedAside).
  const std::string& movedTo() const { return movedTo_; }

 private:
  ProfileDatabase() = default;

  sqlite3* db_ = nullptr;
  Outcome outcome_ = Outcome::Created;
  size_t valuesKept_ = 0;
  int32_t migratedFrom_ = 0;
  std::string movedTo_;
};

// The value in `column` of the statement's current row, with SQLite's own
// storage class (the store reads its rows, and the salvage every table, so).
dbimage::Value columnValue(sqlite3_stmt* stmt, int column);

}  // namespace rt
