#include "runtime/platform/ProfileDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "runtime/platform/profile_sync.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

using dbimage::Row;
using dbimage::Value;

// The files SQLite may keep next to a database; they move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// A profile database is a few pages and its log at most a few megabytes; anything
// larger is read only this far (enough to recognise it, and to salvage what lies there).
constexpr size_t kMaxReadBytes = size_t(16) << 20;
// Table definitions of the same shape as ours that differ in at most this many bytes are
// ours, damaged; more, and they are another layout.
constexpr int kMaxSchemaDamage = 8;
// What a salvage builds beside the database before it takes the database's place.
constexpr const char* kBuildSuffix = ".new";

// ---------------------------------------------------------------------------------------
// Files

struct Files {
  bool mainExists = false;
  bool walExists = false;
  std::string main;  // the bytes of the file, up to kMaxReadBytes
  std::string wal;   // the bytes of its -wal file (empty when there is none)
};

// Reads `path` (up to kMaxReadBytes). A missing file gives true with *exists false.
bool readBytes(const std::string& path, std::string* out, bool* exists, std::string* error) {
  out->clear();
  *exists = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    *error = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  *exists = true;
  char buffer[16384];
  while (out->size() < kMaxReadBytes) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, kMaxReadBytes - out->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read '" + path + "': " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buffer, size_t(n));
  }
  ::close(fd);
  return true;
}

bool readFiles(const std::string& path, Files* files, std::string* error) {
  return readBytes(path, &files->main, &files->mainExists, error) &&
         readBytes(path + "-wal", &files->wal, &files->walExists, error);
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Makes the folder's renames durable against a power cut.
void syncFolder(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string localTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// Renames the database and its companions to "<path>.<tag>-<time>[-n]<companion>".
// `withMain` false moves the companions alone. Returns the new name of the database; on
// a failure the renames already made are undone and *error says why (and names a file
// that could not be put back).
std::string moveAside(const std::string& path, const char* tag, const std::string& description,
                      std::string* error, bool withMain = true) {
  std::string base = path + "." + tag + "-" + localTimestamp();
  auto taken = [](const std::string& name) {
    if (exists(name)) return true;
    for (const char* suffix : kCompanions) {
      if (exists(name + suffix)) return true;
    }
    return false;
  };
  std::string target = base;
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

  std::vector<std::string> suffixes;
  if (withMain) suffixes.push_back("");
  for (const char* suffix : kCompanions) suffixes.push_back(suffix);
  std::vector<std::string> moved;
  for (const std::string& suffix : suffixes) {
    if (!exists(path + suffix)) continue;
    std::error_code ec;
    fs::rename(path + suffix, target + suffix, ec);
    if (ec) {
      *error = "cannot move the " + description + " '" + path + suffix + "' aside: " + ec.message();
      for (const std::string& done : moved) {
        std::error_code undo;
        fs::rename(target + done, path + done, undo);
        if (undo)
          *error += "; '" + path + done + "' stays at '" + target + done + "': " + undo.message();
      }
      return {};
    }
    moved.push_back(suffix);
  }
  syncFolder(path);
  return target;
}

void removeWithCompanions(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  for (const char* suffix : kCompanions) fs::remove(path + suffix, ec);
}

// A salvage builds "<path>.new" whole (committed and closed) before it moves the damaged
// files aside and renames the new file into place. A session killed between those two
// steps leaves the database missing and the new file complete: this finishes the move.
// A new file left by a build that did not finish is removed when the salvage runs again.
// False, with *error, when the copy cannot be put in place: the database must then not
// be made afresh, or the next start would no longer find the copy and the progress in it.
bool finishInterruptedSalvage(const std::string& path, const std::string& description, Log& log,
                              std::string* error) {
  std::string built = path + kBuildSuffix;
  if (exists(path) || !exists(built) || exists(built + "-journal")) return true;
  std::error_code ec;
  if (fs::file_size(built, ec) == 0 || ec) return true;
  const std::string stopped = "the " + description + " '" + path +
                              "' was being replaced by its salvaged copy when the game stopped";
  // Companions still here belong to the damaged file that was moved a moment ago.
  for (const char* suffix : kCompanions) {
    if (exists(path + suffix)) {
      std::string why;
      if (moveAside(path, "damaged", description, &why, /*withMain=*/false).empty()) {
        *error = stopped + ", and the damaged file's companions cannot be moved away (" + why +
                 "); the copy stays at '" + built + "'";
        return false;
      }
      break;
    }
  }
  fs::rename(built, path, ec);
  if (ec) {
    *error = stopped + ", and the copy '" + built + "' cannot be put in place: " + ec.message() +
             "; it stays there for the next start";
    return false;
  }
  syncFolder(path);
  log.warning(stopped + "; put the copy in place");
  return true;
}

// ---------------------------------------------------------------------------------------
// SQLite helpers

struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(Connection&& other) noexcept : db(std::exchange(other.db, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept {
    std::swap(db, other.db);
    return *this;
  }
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
  explicit operator bool() const { return db != nullptr; }
};

// The first column of the first row of `sql` as text (empty if none).
std::string firstText(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  *rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (*rc == SQLITE_OK) {
    *rc = sqlite3_step(stmt);
    if (*rc == SQLITE_ROW) {
      if (const unsigned char* text = sqlite3_column_text(stmt, 0))
        value.assign(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, 0)));
    }
    if (*rc == SQLITE_ROW || *rc == SQLITE_DONE) *rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return value;
}


void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.type) {
    case Value::Type::Integer:
      sqlite3_bind_int64(stmt, index, v.integer);
      break;
    case Value::Type::Real:
      sqlite3_bind_double(stmt, index, v.real);
      break;
    case Value::Type::Text:
      sqlite3_bind_text64(stmt, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
      break;
    case Value::Type::Blob:
      sqlite3_bind_blob64(stmt, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
      break;
    case Value::Type::Null:
      sqlite3_bind_null(stmt, index);
      break;
  }
}

// Every row `sql` gives until it ends or fails, appended to *rows.
void collectRows(sqlite3* db, const std::string& sql, std::vector<Row>* rows) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      Row row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) row.push_back(columnValue(stmt, c));
      rows->push_back(std::move(row));
    }
  }
  sqlite3_finalize(stmt);
}

std::string quotedName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The image opened read-only in memory, or none when SQLite cannot take it.
Connection inMemory(const dbimage::Image& image) {
  Connection c;
  if (sqlite3_open_v2(":memory:", &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    return {};
  sqlite3_extended_result_codes(c.db, 1);
  // The definitions come from a file that may be anyone's: they run nothing.
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  std::string bytes = dbimage::forDeserialize(image);
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
  if (!buffer) return {};
  std::memcpy(buffer, bytes.data(), bytes.size());
  // SQLite owns the buffer from here on, also when this fails.
  if (sqlite3_deserialize(
          c.db, "main", buffer, sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()),
          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    return {};
  return c;
}

// Whether SQLite reads the image as a database without tables (not as a damaged one).
bool holdsNoTables(const dbimage::Image& image) {
  Connection copy = inMemory(image);
  if (!copy) return false;
  int rc = SQLITE_OK;
  std::string count = firstText(copy.db, "SELECT count(*) FROM sqlite_schema", &rc);
  return rc == SQLITE_OK && count == "0";
}

// How a failed step is to be read: the file's fault (damage), another program holding
// it, or the machine's (disk, memory, permissions).
enum class Fault { File, Busy, Machine };

Fault faultOf(int code) {
  // The folder and the file were found writable before SQLite opened them, so a plain
  // refusal to write comes from the file's own header. (The extended read-only codes
  // are about locks, the log and the folder.)
  if (code == SQLITE_READONLY) return Fault::File;
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
      return Fault::File;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Fault::Busy;
    default:
      return Fault::Machine;
  }
}

std::string schemaSql(const DatabaseLayout& layout) {
  std::string sql = "PRAGMA application_id = " + std::to_string(layout.applicationId) +
                    ";PRAGMA user_version = " + std::to_string(layout.formatVersion) + ";";
  for (const auto& table : layout.tables) sql += table.createSql + ";";
  return sql;
}

// The name of table `table`'s key (its first column) on `db` if it is declared TEXT, or
// empty. SQLite's checks take a value of any type there, and the owners' lookups bind
// text, so a key whose type byte was damaged into a blob is never found (nor replaced).
std::string textKeyColumn(sqlite3* db, const std::string& table) {
  sqlite3_stmt* stmt = nullptr;
  std::string column;
  if (sqlite3_prepare_v2(db, "SELECT name, upper(type) FROM pragma_table_info(?1) WHERE cid = 0",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, table.data(), int(table.size()), SQLITE_STATIC);
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 1) &&
        std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "TEXT") == 0 &&
        sqlite3_column_text(stmt, 0))
      column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  return column;
}

// ---------------------------------------------------------------------------------------
// Step 2: what the bytes are

struct Verdict {
  enum Kind { Fresh, Ours, Damaged, Foreign, Older, Newer, UnknownLayout, Unreadable };
  Kind kind;
  std::string why;  // a phrase after the file's name ("is damaged (...)")
};

// Bytes by which two texts of one length differ; -1 when their lengths differ.
int differingBytes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

Verdict compareSchema(sqlite3* db, const DatabaseLayout& layout) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid", -1, &stmt, nullptr);
  std::vector<std::vector<std::string>> found;
  while (stmt && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < 4; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                       size_t(sqlite3_column_bytes(stmt, c)));
    }
    found.push_back(std::move(row));
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  std::string message = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) {
    // SQLite parses every definition before it gives the first row: a definition that
    // does not parse, or a schema page it cannot read, fails here.
    if (faultOf(rc) == Fault::File)
      return {Verdict::Damaged,
              "is damaged (its table definitions cannot be read: " + message + ")"};
    return {Verdict::Unreadable, "cannot be read: " + message};
  }

  int damage = 0;
  bool sameShape = found.size() == layout.tables.size() && !found.empty();
  for (size_t i = 0; sameShape && i < found.size(); ++i) {
    const auto& t = layout.tables[i];
    const std::string expected[] = {"table", t.name, t.name, t.createSql};
    for (int c = 0; c < 4 && sameShape; ++c) {
      int d = differingBytes(found[i][size_t(c)], expected[c]);
      if (d < 0) sameShape = false;
      damage += d;
    }
  }
  if (sameShape && damage == 0) return {Verdict::Ours, {}};
  if (sameShape && damage <= kMaxSchemaDamage)
    return {Verdict::Damaged, "is damaged (its table definitions differ from this game's by " +
                                  std::to_string(damage) + " byte(s))"};
  if (found.empty()) return {Verdict::Damaged, "is damaged (it holds no tables)"};
  std::string names;
  for (const auto& row : found) names += (names.empty() ? "" : ", ") + row[0] + " " + row[1];
  return {Verdict::UnknownLayout,
          "holds a layout this version of the game does not know (" + names + ")"};
}

Verdict inspect(const Files& files, const dbimage::Image& image, const DatabaseLayout& layout) {
  if (image.bytes.empty()) return {Verdict::Fresh, {}};
  if (files.main.empty())
    return {Verdict::Damaged, "is damaged (the file is empty, but its log holds data)"};
  dbimage::Header h = dbimage::readHeader(image.page(1));
  // An id a bit or two off ours is ours, damaged: another application's id differs in
  // about half of its 32 bits (and the two databases' ids differ in six).
  const uint32_t idBits = h.applicationId ^ uint32_t(layout.applicationId);
  const bool ours = std::popcount(idBits) <= 2;
  if (ours && idBits != 0)
    return {Verdict::Damaged, "is damaged (its application id is off by " +
                                  std::to_string(std::popcount(idBits)) + " bit(s))"};
  if (!h.magic) {
    return ours ? Verdict{Verdict::Damaged, "is damaged (its header is not SQLite's)"}
                : Verdict{Verdict::Foreign, "is not an SQLite database"};
  }
  if (!ours) {
    std::vector<Row> schema;
    std::vector<bool> reached;
    dbimage::readTree(image, 1, &schema, &reached);
    // An empty database (a header, no tables) as SQLite itself reads it: a header whose
    // pages are cut off or garbled reads as empty to the page reader, not to SQLite.
    if (h.applicationId == 0 && h.userVersion == 0 && schema.empty() && holdsNoTables(image))
      return {Verdict::Fresh, {}};
    return {Verdict::Foreign, "is not this game's database"};
  }
  // (A header that forbids writing is left to the write probe, which finds it with
  // every other reason a file of ours cannot be written.)
  if (h.readVersion < 1 || h.readVersion > 2)
    return {Verdict::Damaged, "is damaged (its header says SQLite may not read it)"};
  if (h.userVersion > uint32_t(layout.formatVersion)) {
    return {Verdict::Newer, "was written by a newer version of the game (format " +
                                std::to_string(h.userVersion) + "; this version reads format " +
                                std::to_string(layout.formatVersion) + ")"};
  }
  if (h.userVersion < uint32_t(layout.formatVersion))
    return {Verdict::Older, "has the older format " + std::to_string(h.userVersion)};
  Connection copy = inMemory(image);
  if (!copy) return {Verdict::Unreadable, "cannot be read into memory"};
  return compareSchema(copy.db, layout);
}

// ---------------------------------------------------------------------------------------
// Step 3: the session's connection

enum class Check { Ready, Damaged, Failed };

// Opens `path` for the session. `create` makes the layout's tables in an empty file;
// `check` runs the integrity check and the write probe. On Damaged *why is a phrase
// ("is damaged (...)"), on Failed a whole line.
Check openSession(const std::string& path, const DatabaseLayout& layout, bool create, bool check,
                  Connection* out, std::string* why) {
  Connection c;
  const std::string named = "the " + layout.description + " '" + path + "'";
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &c.db, flags, nullptr);
  if (rc != SQLITE_OK) {
    *why = "cannot open " + named + ": " + (c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
    return Check::Failed;
  }
  sqlite3_extended_result_codes(c.db, 1);
  // A file that turns out damaged is moved aside as it was: no checkpoint at its close.
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // `damaged` is the phrase for a failure that is the file's fault.
  auto failure = [&](int code, const std::string& what, const char* damaged = "is damaged") {
    std::string message = sqlite3_errmsg(c.db);
    switch (faultOf(code)) {
      case Fault::File:
        *why = std::string(damaged) + " (" + what + ": " + message + ")";
        return Check::Damaged;
      case Fault::Busy:
        *why = named + " is locked by another program; close it and start again";
        return Check::Failed;
      case Fault::Machine:
        break;
    }
    *why = "cannot use " + named + " (" + what + "): " + message;
    return Check::Failed;
  };

  // The game is the file's only user for the session: holding SQLite's lock throughout
  // spares the shared-memory index (no -shm file, fewer system calls per commit).
  firstText(c.db, "PRAGMA locking_mode = EXCLUSIVE", &rc);
  if (rc != SQLITE_OK) return failure(rc, "setting its lock");
  if (check) {
    // The full check: the quick one misses rows stored out of key order, which make
    // later reads find an older row of the same key.
    std::string verdict = firstText(c.db, "PRAGMA integrity_check(1)", &rc);
    if (rc != SQLITE_OK) return failure(rc, "checking it");
    if (verdict != "ok") {
      for (char& ch : verdict) ch = ch == '\n' ? ' ' : ch;  // one log line
      *why = "is damaged (" + verdict + ")";
      return Check::Damaged;
    }
    for (const auto& table : layout.tables) {
      std::string key = textKeyColumn(c.db, table.name);
      if (key.empty()) continue;
      std::string found = firstText(c.db, ("SELECT 1 FROM " + quotedName(table.name) +
                                           " WHERE typeof(" + quotedName(key) + ") <> 'text' LIMIT 1")
                                              .c_str(), &rc);
      if (rc != SQLITE_OK) return failure(rc, "checking it");
      if (!found.empty()) {
        *why = "is damaged (a key of its table " + table.name + " is not text)";
        return Check::Damaged;
      }
    }
  }
  std::string mode = firstText(c.db, "PRAGMA journal_mode = WAL", &rc);
  if (rc != SQLITE_OK) return failure(rc, "switching it to a write-ahead log");
  if (mode != "wal") {
    *why = "cannot use " + named + ": it cannot keep a write-ahead log (mode " + mode + ")";
    return Check::Failed;
  }
  firstText(c.db, "PRAGMA synchronous = NORMAL", &rc);
  if (rc != SQLITE_OK) return failure(rc, "configuring it");
  if (int pages = profileLogPages(); pages > 0) {
    std::string limits = "PRAGMA wal_autocheckpoint = " + std::to_string(pages) +
                         ";PRAGMA journal_size_limit = " + std::to_string(pages * 4096);
    rc = sqlite3_exec(c.db, limits.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(rc, "configuring it");
  }

  // A write transaction also takes the write lock now, so another program holding the
  // file is reported at the open and not at the first commit.
  std::string body;
  if (create) {
    body = schemaSql(layout);
  } else if (check) {
    for (const std::string& statement : layout.writeProbe) body += statement + ";";
  }
  rc = sqlite3_exec(c.db, ("BEGIN IMMEDIATE;" + body).c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(c.db, create ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    Check result = create ? failure(rc, "making its tables")
                          : failure(rc, "a trial write", "cannot be written");
    if (!sqlite3_get_autocommit(c.db)) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
  }

  // From here on, closing checkpoints the log into the database as usual.
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  *out = std::move(c);
  return Check::Ready;
}

// ---------------------------------------------------------------------------------------
// Step 4: salvage

// A value as a map key: its type, then its content.
std::string keyOf(const Value& v) {
  std::string key(1, char('0' + int(v.type)));
  if (v.type == Value::Type::Integer) {
    key += std::to_string(v.integer);
  } else if (v.type == Value::Type::Real) {
    char bits[sizeof v.real];
    std::memcpy(bits, &v.real, sizeof bits);
    key.append(bits, sizeof bits);
  } else {
    key += v.bytes;
  }
  return key;
}

// The rows of a damaged copy, table by table, checked and merged.
std::vector<std::vector<Row>> salvageRows(const dbimage::Image& image,
                                          const DatabaseLayout& layout) {
  const size_t tableCount = layout.tables.size();
  std::vector<std::vector<Row>> read(tableCount);

  // SQLite's reading, from both ends of each table up to the damage.
  if (Connection copy = inMemory(image)) {
    for (size_t t = 0; t < tableCount; ++t) {
      std::string select = "SELECT * FROM " + quotedName(layout.tables[t].name);
      collectRows(copy.db, select, &read[t]);
      collectRows(copy.db, select + " ORDER BY 1 DESC", &read[t]);
    }
  }

  // The pages themselves. Each table's tree starts at the root page its definition
  // names; where the definitions are too damaged to say, tables were made in the
  // layout's order on pages 2, 3, ...
  std::vector<bool> reached;
  std::vector<Row> schema;
  dbimage::readTree(image, 1, &schema, &reached);
  for (size_t t = 0; t < tableCount; ++t) {
    uint32_t root = uint32_t(t + 2);
    const Row* byPosition = t < schema.size() ? &schema[t] : nullptr;
    const Row* byName = nullptr;
    for (const Row& row : schema) {
      if (row.size() == 5 && row[1].type == Value::Type::Text &&
          row[1].bytes == layout.tables[t].name)
        byName = &row;
    }
    const Row* entry = byName ? byName : byPosition;
    if (entry && entry->size() == 5 && (*entry)[3].type == Value::Type::Integer &&
        (*entry)[3].integer > 1 && (*entry)[3].integer <= image.pageCount())
      root = uint32_t((*entry)[3].integer);
    dbimage::readTree(image, root, &read[t], &reached);
  }
  // Pages cut off from every tree, where only one table can hold their rows.
  std::vector<Row> stray;
  dbimage::readStrayIndexPages(image, &stray, &reached);
  for (Row& row : stray) {
    size_t holder = tableCount;
    int holders = 0;
    for (size_t t = 0; t < tableCount; ++t) {
      if (layout.tables[t].accepts(row)) {
        holder = t;
        ++holders;
      }
    }
    if (holders == 1) read[holder].push_back(std::move(row));
  }

  // A key of a text column that reads as a blob lost only its type byte: its bytes stand.
  std::vector<bool> textKeys(tableCount);
  Connection shape;
  if (sqlite3_open_v2(":memory:", &shape.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) == SQLITE_OK &&
      sqlite3_exec(shape.db, schemaSql(layout).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    for (size_t t = 0; t < tableCount; ++t)
      textKeys[t] = !textKeyColumn(shape.db, layout.tables[t].name).empty();
  }

  std::vector<std::vector<Row>> kept(tableCount);
  for (size_t t = 0; t < tableCount; ++t) {
    const auto& table = layout.tables[t];
    std::map<std::string, size_t> index;  // key -> place in kept[t]
    for (Row& row : read[t]) {
      if (textKeys[t] && !row.empty() && row[0].type == Value::Type::Blob)
        row[0].type = Value::Type::Text;
      if (row.empty() || !table.accepts(row)) continue;
      auto [it, added] = index.emplace(keyOf(row[0]), kept[t].size());
      if (added) {
        kept[t].push_back(std::move(row));
      } else if (kept[t][it->second] != row && table.prefersSecond &&
                 table.prefersSecond(kept[t][it->second], row)) {
        kept[t][it->second] = std::move(row);
      }
    }
  }
  return kept;
}

// Inserts `rows` into the layout's tables on `db` (inside the caller's transaction). A row
// of a shape or with values the table refuses is left out; the others still go in.
// Returns the rows written.
long long insertRows(sqlite3* db, const DatabaseLayout& layout,
                     const std::vector<std::vector<Row>>& rows) {
  long long written = 0;
  for (size_t t = 0; t < rows.size() && t < layout.tables.size(); ++t) {
    std::map<size_t, sqlite3_stmt*> inserts;  // by the number of columns
    for (const Row& row : rows[t]) {
      sqlite3_stmt*& insert = inserts[row.size()];
      if (!insert) {
        std::string sql =
            "INSERT OR IGNORE INTO " + quotedName(layout.tables[t].name) + " VALUES (";
        for (size_t i = 0; i < row.size(); ++i) sql += i ? ", ?" : "?";
        sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &insert, nullptr);
        if (!insert) continue;  // a row of a shape the table cannot take
      }
      for (size_t i = 0; i < row.size(); ++i) bindValue(insert, int(i + 1), row[i]);
      if (sqlite3_step(insert) == SQLITE_DONE) written += sqlite3_changes(db);
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
    }
    for (auto& [columns, insert] : inserts) sqlite3_finalize(insert);
  }
  return written;
}

// Builds a database with the layout and `rows` at `path` (replacing what is there), whole
// and synced. Returns the rows it holds, or -1 with *error set.
long long buildDatabase(const std::string& path, const DatabaseLayout& layout,
                        const std::vector<std::vector<Row>>& rows, std::string* error) {
  removeWithCompanions(path);
  Connection c;
  int rc =
      sqlite3_open_v2(path.c_str(), &c.db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](const std::string& what) {
    *error = "cannot build a fresh " + layout.description + " at '" + path + "' (" + what +
             "): " + (c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
    c = Connection();
    removeWithCompanions(path);
    return -1LL;
  };
  if (rc != SQLITE_OK) return fail("opening it");
  sqlite3_extended_result_codes(c.db, 1);
  rc = sqlite3_exec(c.db, ("PRAGMA synchronous = FULL;BEGIN;" + schemaSql(layout)).c_str(), nullptr,
                    nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("making its tables");
  long long written = insertRows(c.db, layout, rows);
  rc = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("writing its rows");
  rc = sqlite3_close(c.db);
  c.db = nullptr;
  if (rc != SQLITE_OK) return fail("closing it");
  return written;
}

// Rewrites rows of an older format for the current layout; rows it cannot take are left out.
std::vector<std::vector<Row>> upgradeRows(const DatabaseLayout::Migration& migration,
                                          const std::vector<std::vector<Row>>& old) {
  std::vector<std::vector<Row>> rows(old.size());
  for (size_t t = 0; t < old.size(); ++t) {
    for (const Row& row : old[t]) {
      Row upgraded;
      if (migration.upgrade(t, row, &upgraded)) rows[t].push_back(std::move(upgraded));
    }
  }
  return rows;
}

// Migrates the checked file of an older format open on `db` (the session's connection)
// in one transaction: its rows are read, its tables dropped, the layout's tables made and
// the upgraded rows written, so a kill at any moment leaves one format or the other,
// whole. Returns the rows written, or -1 with *code set to SQLite's result.
long long migrateInPlace(sqlite3* db, const DatabaseLayout& layout,
                         const DatabaseLayout::Migration& migration, int* code) {
  const DatabaseLayout& from = *migration.from;
  *code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (*code != SQLITE_OK) return -1;
  std::vector<std::vector<Row>> old(from.tables.size());
  std::string sql;
  for (size_t t = 0; t < from.tables.size(); ++t) {
    sqlite3_stmt* stmt = nullptr;
    *code = sqlite3_prepare_v2(db, ("SELECT * FROM " + quotedName(from.tables[t].name)).c_str(),
                               -1, &stmt, nullptr);
    while (*code == SQLITE_OK && (*code = sqlite3_step(stmt)) == SQLITE_ROW) {
      Row row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) row.push_back(columnValue(stmt, c));
      old[t].push_back(std::move(row));
      *code = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (*code != SQLITE_DONE) break;
    *code = SQLITE_OK;
    sql += "DROP TABLE " + quotedName(from.tables[t].name) + ";";
  }
  if (*code == SQLITE_OK) *code = sqlite3_exec(db, (sql + schemaSql(layout)).c_str(), nullptr,
                                               nullptr, nullptr);
  long long written = 0;
  if (*code == SQLITE_OK) {
    written = insertRows(db, layout, upgradeRows(migration, old));
    *code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  if (*code == SQLITE_OK) return written;
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return -1;
}

// The migration `layout` has for a file of format `version`, or null.
const DatabaseLayout::Migration* migrationFor(const DatabaseLayout& layout, uint32_t version) {
  for (const auto& m : layout.migrations) {
    if (m.from && m.upgrade && uint32_t(m.from->formatVersion) == version) return &m;
  }
  return nullptr;
}
// inspect(); for an older format that the layout migrates, *migration is set and the
// verdict is that format's own, as its version of the game would give it.
Verdict classify(const Files& files, const dbimage::Image& image, const DatabaseLayout& layout,
                 const DatabaseLayout::Migration** migration) {
  *migration = nullptr;
  Verdict verdict = inspect(files, image, layout);
  if (verdict.kind != Verdict::Older) return verdict;
  *migration = migrationFor(layout, dbimage::readHeader(image.page(1)).userVersion);
  if (!*migration) return verdict;
  return inspect(files, image, *(*migration)->from);
}


}  // namespace

// ---------------------------------------------------------------------------------------

ProfileDatabase::~ProfileDatabase() {
  if (db_) sqlite3_close_v2(db_);
}

namespace {

bool isRefusal(const Verdict& verdict) {
  return verdict.kind == Verdict::Newer || verdict.kind == Verdict::UnknownLayout;
}

std::string refusalLine(const std::string& path, const DatabaseLayout& layout,
                        const Verdict& verdict) {
  return "the " + layout.description + " '" + path + "' " + verdict.why +
         "; start the version of the game that wrote it, or choose another profile with --profile";
}

}  // namespace

std::string ProfileDatabase::refusal(const std::string& path, const DatabaseLayout& layout) {
  Files files;
  std::string error;
  if (!readFiles(path, &files, &error)) return {};
  dbimage::Image image = dbimage::buildImage(files.main, files.wal);
  const DatabaseLayout::Migration* migration = nullptr;
  Verdict verdict = classify(files, image, layout, &migration);
  return isRefusal(verdict) ? refusalLine(path, layout, verdict) : std::string();
}

std::unique_ptr<ProfileDatabase> ProfileDatabase::open(const std::string& path,
                                                       const DatabaseLayout& layout, Log& log,
                                                       std::string* error, bool* refused) {
  std::string ignored;
  if (!error) error = &ignored;
  if (refused) *refused = false;
  const std::string named = "the " + layout.description + " '" + path + "'";

  std::error_code ec;
  auto status = fs::status(path, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      *error =
          named + " is not a regular file; move it away or choose another folder with --profile";
      return nullptr;
    }
    // Playing on without saving would lose the player's progress without notice, so a
    // read-only database is refused like an unwritable folder.
    if (::access(path.c_str(), W_OK) != 0) {
      *error = named + " is read-only (" + std::strerror(errno) +
               "); make it writable or choose another folder with --profile";
      return nullptr;
    }
  }
  if (!finishInterruptedSalvage(path, layout.description, log, error)) return nullptr;

  // 1. and 2.: the bytes alone, nothing opened for writing yet.
  Files files;
  if (!readFiles(path, &files, error)) return nullptr;
  dbimage::Image image = dbimage::buildImage(files.main, files.wal);
  // An older format with a migration is checked, opened and salvaged as that format.
  const DatabaseLayout::Migration* migration = nullptr;
  Verdict verdict = classify(files, image, layout, &migration);
  const DatabaseLayout& source = migration ? *migration->from : layout;

  std::unique_ptr<ProfileDatabase> db(new ProfileDatabase);
  if (migration) db->migratedFrom_ = source.formatVersion;
  Connection connection;
  std::string why;
  switch (verdict.kind) {
    case Verdict::Newer:
    case Verdict::UnknownLayout:
      if (refused) *refused = true;
      *error = refusalLine(path, layout, verdict);
      return nullptr;
    case Verdict::Unreadable:
      *error = named + " " + verdict.why;
      return nullptr;
    case Verdict::Foreign:
    case Verdict::Older: {
      db->movedTo_ = moveAside(path, verdict.kind == Verdict::Foreign ? "foreign" : "older",
                               layout.description, error);
      if (db->movedTo_.empty()) return nullptr;
      log.warning(named + " " + verdict.why + "; moved it to '" + db->movedTo_ +
                  "' untouched and started a fresh one");
      db->outcome_ = Outcome::MovedAside;
      [[fallthrough]];
    }
    case Verdict::Fresh:
      if (Check made =
              openSession(path, layout, /*create=*/true, /*check=*/false, &connection, &why);
          made != Check::Ready) {
        *error = made == Check::Damaged
                     ? "cannot make a fresh " + layout.description + " at '" + path + "': it " + why
                     : why;
        return nullptr;
      }
      if (verdict.kind == Verdict::Fresh) db->outcome_ = Outcome::Created;
      db->db_ = std::exchange(connection.db, nullptr);
      return db;
    case Verdict::Ours:
      switch (openSession(path, source, false, true, &connection, &why)) {
        case Check::Ready: {
          if (!migration) {
            db->outcome_ = Outcome::Opened;
            db->db_ = std::exchange(connection.db, nullptr);
            return db;
          }
          int rc = SQLITE_OK;
          long long kept = migrateInPlace(connection.db, layout, *migration, &rc);
          if (kept >= 0) {
            log.info(named + " had the older format " + std::to_string(source.formatVersion) +
                     "; rewrote its " + std::to_string(kept) + " value(s) in format " +
                     std::to_string(layout.formatVersion));
            db->outcome_ = Outcome::Migrated;
            db->valuesKept_ = size_t(kept);
            db->db_ = std::exchange(connection.db, nullptr);
            return db;
          }
          if (faultOf(rc) != Fault::File) {
            *error = "cannot migrate " + named + " to format " +
                     std::to_string(layout.formatVersion) + ": " + sqlite3_errmsg(connection.db);
            return nullptr;
          }
          verdict = {Verdict::Damaged, std::string("is damaged (its migration to format ") +
                                           std::to_string(layout.formatVersion) +
                                           " failed: " + sqlite3_errmsg(connection.db) + ")"};
          break;
        }
        case Check::Failed:
          *error = why;
          return nullptr;
        case Check::Damaged:
          verdict = {Verdict::Damaged, why};
          break;
      }
      connection = Connection();  // closed before its files are moved
      // The session's open made an empty log where there was none: not part of the damage.
      if (!files.walExists && fs::file_size(path + "-wal", ec) == 0 && !ec)
        fs::remove(path + "-wal", ec);
      break;
    case Verdict::Damaged:
      break;
  }

  // 4. Salvage. The fresh database is built whole beside the damaged one first, so the
  // damaged files stay where they are if it cannot be.
  std::vector<std::vector<Row>> rows = salvageRows(image, source);
  if (migration) rows = upgradeRows(*migration, rows);
  const std::string built = path + kBuildSuffix;
  long long kept = buildDatabase(built, layout, rows, error);
  if (kept < 0) return nullptr;
  db->movedTo_ = moveAside(path, "damaged", layout.description, error);
  if (db->movedTo_.empty()) {
    removeWithCompanions(built);
    return nullptr;
  }
  fs::rename(built, path, ec);
  if (ec) {
    *error = "cannot put the salvaged " + layout.description + " in place of '" + path +
             "': " + ec.message();
    removeWithCompanions(built);
    std::vector<std::string> suffixes{""};
    for (const char* companion : kCompanions) suffixes.push_back(companion);
    for (const std::string& suffix : suffixes) {
      if (!exists(db->movedTo_ + suffix)) continue;
      std::error_code undo;
      fs::rename(db->movedTo_ + suffix, path + suffix, undo);
      if (undo)
        *error += "; '" + path + suffix + "' stays at '" + db->movedTo_ + suffix +
                  "': " + undo.message();
    }
    return nullptr;
  }
  syncFolder(path);
  if (openSession(path, layout, false, true, &connection, &why) != Check::Ready) {
    *error = "the salvaged " + layout.description + " '" + path + "' cannot be used: " + why;
    return nullptr;
  }
  log.warning(named + " " + verdict.why + "; kept " + std::to_string(kept) +
              " value(s) in a fresh database" +
              (migration ? " of format " + std::to_string(layout.formatVersion) : std::string()) +
              " and moved the damaged files to '" + db->movedTo_ +
              "'");
  db->outcome_ = Outcome::Salvaged;
  db->valuesKept_ = size_t(kept);
  db->db_ = std::exchange(connection.db, nullptr);
  return db;
}

Value columnValue(sqlite3_stmt* stmt, int column) {
  Value v;
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      v.type = Value::Type::Integer;
      v.integer = sqlite3_column_int64(stmt, column);
      break;
    case SQLITE_FLOAT:
      v.type = Value::Type::Real;
      v.real = sqlite3_column_double(stmt, column);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      bool text = sqlite3_column_type(stmt, column) == SQLITE_TEXT;
      const void* data = text ? static_cast<const void*>(sqlite3_column_text(stmt, column))
                              : sqlite3_column_blob(stmt, column);
      v.type = text ? Value::Type::Text : Value::Type::Blob;
      if (data)
        v.bytes.assign(static_cast<const char*>(data), size_t(sqlite3_column_bytes(stmt, column)));
      break;
    }
    default:
      break;
  }
  return v;
}

}  // namespace rt
