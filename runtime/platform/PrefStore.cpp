#include "runtime/platform/PrefStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace rt {
namespace {

constexpr const char* kFileName = "prefs.db";
// Marks the file as this game's ("Ring" in ASCII) so a foreign database is recognised.
constexpr int kApplicationId = 0x52696e67;
// Version of the table layout below; a file with another version is not ours to read.
constexpr int kFormatVersion = 1;

// The whole layout: one row per key. Written in one transaction with the file's marks.
std::string createSchemaSql() {
  return "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
         "PRAGMA user_version = " + std::to_string(kFormatVersion) + ";" +
         "CREATE TABLE prefs("
         "  key TEXT PRIMARY KEY NOT NULL,"
         // Spelled with OR: an IN list would build a temporary table at every insert.
         "  kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
         "  value"  // no declared type: each value keeps the storage class it was bound with
         ") WITHOUT ROWID;";
}

constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// Quotes a key for a log line: control characters are escaped so the line stays one line.
std::string quotedForLog(std::string_view text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      if (c == '\'' || c == '\\') out += '\\';
      out += char(c);
    }
  }
  out += '\'';
  return out;
}

const char* kindName(size_t variantIndex) {
  static constexpr const char* kNames[] = {"int", "float", "string"};
  return kNames[variantIndex];
}

bool sameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    // Bitwise, so that NaN equals itself and -0.0 differs from 0.0.
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

std::string formatFloat(float value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

bool isDamagedCode(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string localTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// The companion files SQLite may keep next to a database.
constexpr const char* kCompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Renames the database and its companions to "<path>.damaged-<time>[-n]<suffix>".
// Returns the new name of the database, or empty (with *error set) on failure.
std::string moveAside(const std::string& path, std::string* error) {
  std::string base = path + ".damaged-" + localTimestamp();
  auto taken = [](const std::string& name) {
    for (const char* suffix : kCompanionSuffixes) {
      if (fs::exists(fs::symlink_status(name + suffix))) return true;
    }
    return false;
  };
  std::string target = base;
  for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);
  for (const char* suffix : kCompanionSuffixes) {
    std::string from = path + suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, target + suffix, ec);
    if (ec) {
      *error = "cannot move the damaged profile database '" + from + "' aside: " + ec.message();
      return {};
    }
  }
  return target;
}

// Prepares and runs one statement, returning the text in its first row (empty if none).
std::string queryText(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  *rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (*rc == SQLITE_OK) {
    *rc = sqlite3_step(stmt);
    if (*rc == SQLITE_ROW) {
      if (const unsigned char* text = sqlite3_column_text(stmt, 0)) {
        value.assign(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, 0)));
      }
    }
    if (*rc == SQLITE_ROW || *rc == SQLITE_DONE) *rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return value;
}

int queryInt(sqlite3* db, const char* sql, int* rc) {
  return int(std::strtol(queryText(db, sql, rc).c_str(), nullptr, 10));
}

// Creates the profile folder if needed and checks that it can be written: SQLite creates
// its -wal file next to the database, and a damaged file must be renamed.
bool prepareFolder(const std::string& folder, std::string* error) {
  if (folder.empty()) {
    *error = "no profile folder given (is HOME set?); choose one with --profile";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    *error = "cannot create the profile folder '" + folder +
             "': " + (ec ? ec.message() : std::string("a file of that name is in the way"));
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot write to the profile folder '" + folder + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

// One running game per profile: each keeps the values in memory and would overwrite the
// other's progress. Returns the descriptor that holds the lock (it goes with the process,
// however that ends), or -1.
int lockFolder(const std::string& folder, std::string* error) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  int reason = errno;
  *error = reason == EWOULDBLOCK
               ? "the profile folder '" + folder + "' is in use by another running copy of the game"
               : "cannot lock the profile folder '" + folder + "': " + std::strerror(reason);
  if (fd >= 0) ::close(fd);
  return -1;
}

// Refuses what is in the database's place if it is no file or cannot be written.
bool checkDatabaseFile(const std::string& path, std::string* error) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (!fs::exists(status)) return true;
  if (!fs::is_regular_file(status)) {
    *error = "the profile database '" + path +
             "' is not a regular file; move it away or choose another folder with --profile";
    return false;
  }
  // Playing on without saving would lose the player's progress without notice, so a
  // read-only database is refused like an unwritable folder.
  if (::access(path.c_str(), W_OK) != 0) {
    *error = "the profile database '" + path + "' is read-only (" + std::strerror(errno) +
             "); make it writable or choose another folder with --profile";
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Opening

PrefStore::PrefStore(std::string path, Log& log) : path_(std::move(path)), log_(log) {}

std::unique_ptr<PrefStore> PrefStore::open(const std::string& folder, Log& log,
                                           std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (!prepareFolder(folder, error)) return nullptr;
  int folderLock = lockFolder(folder, error);
  if (folderLock < 0) return nullptr;
  struct LockGuard {
    int& fd;
    ~LockGuard() {
      if (fd >= 0) ::close(fd);
    }
  } lockGuard{folderLock};  // released unless a store takes it over

  std::string path = (fs::path(folder) / kFileName).string();
  if (!checkDatabaseFile(path, error)) return nullptr;

  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<PrefStore> store(new PrefStore(path, log));
    std::string problem;  // why the file is damaged, or the error message
    OpenResult result = store->connect(&problem);
    if (result == OpenResult::Ready) {
      store->folderLock_ = std::exchange(folderLock, -1);
      return store;
    }
    if (result == OpenResult::Failed) {
      *error = problem;
      return nullptr;
    }
    if (attempt > 0) {  // the file just created is unusable too
      *error = "the profile database '" + path + "' " + problem;
      return nullptr;
    }
    store.reset();  // closes the damaged file before it is renamed
    std::string newName = moveAside(path, error);
    if (newName.empty()) return nullptr;
    log.warning("the profile database '" + path + "' " + problem + "; moved it to '" + newName +
                "' and started a fresh profile");
  }
  return nullptr;
}

// Checks that the open file is this game's database, creates it when new, loads it and
// prepares the statements. On Damaged, *problem says what is wrong with the file.
PrefStore::OpenResult PrefStore::connect(std::string* problem) {
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    *problem = "cannot open the profile database '" + path_ +
               "': " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Leave a foreign or damaged file exactly as it was if it is about to be moved aside.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  auto failed = [&](const std::string& what) {
    *problem = what + " '" + path_ + "': " + sqlite3_errmsg(db_);
    return OpenResult::Failed;
  };
  auto damaged = [&](const std::string& why) {
    *problem = why;
    return OpenResult::Damaged;
  };
  // Sorts a failed step: a damaged file, a profile in use, or any other error.
  auto classify = [&](int code, const char* what) {
    if (isDamagedCode(code)) {
      return damaged(std::string("is damaged (") + sqlite3_errstr(code) + ")");
    }
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) {
      *problem = "the profile database '" + path_ +
                 "' is locked by another program; close it and start again";
      return OpenResult::Failed;
    }
    return failed(what);
  };

  // The store is the only user of the file: holding SQLite's lock for the whole session
  // spares the shared-memory index (no -shm file, fewer system calls per commit).
  queryText(db_, "PRAGMA locking_mode = EXCLUSIVE", &rc);
  if (rc != SQLITE_OK) return failed("cannot open the profile database");

  // The first read of the file: a text file or random bytes fail here.
  int applicationId = queryInt(db_, "PRAGMA application_id", &rc);
  if (rc != SQLITE_OK) return classify(rc, "cannot read the profile database");
  int formatVersion = queryInt(db_, "PRAGMA user_version", &rc);
  if (rc != SQLITE_OK) return classify(rc, "cannot read the profile database");
  int tableCount = queryInt(db_, "SELECT count(*) FROM sqlite_schema", &rc);
  if (rc != SQLITE_OK) return classify(rc, "cannot read the profile database");

  bool fresh = applicationId == 0 && tableCount == 0;
  if (!fresh) {
    if (applicationId != kApplicationId) return damaged("is not this game's database");
    if (formatVersion > kFormatVersion) {
      // A newer game wrote it: refuse rather than move the player's progress aside.
      *problem = "the profile database '" + path_ + "' was written by a newer version of the game" +
                 " (format " + std::to_string(formatVersion) + "; this version reads format " +
                 std::to_string(kFormatVersion) + "); start that version, or choose another" +
                 " profile with --profile";
      return OpenResult::Failed;
    }
    if (formatVersion != kFormatVersion) {
      return damaged("has an unknown format version " + std::to_string(formatVersion));
    }
    std::string verdict = queryText(db_, "PRAGMA quick_check(1)", &rc);
    if (rc != SQLITE_OK) return classify(rc, "cannot check the profile database");
    if (verdict != "ok") {
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // keep the log line one line
      return damaged("is damaged (" + verdict + ")");
    }
  }

  std::string mode = queryText(db_, "PRAGMA journal_mode = WAL", &rc);
  if (rc != SQLITE_OK) return classify(rc, "cannot switch the profile database to WAL");
  if (mode != "wal") {
    *problem = "cannot switch the profile database '" + path_ + "' to WAL (mode " + mode + ")";
    return OpenResult::Failed;
  }
  queryText(db_, "PRAGMA synchronous = NORMAL", &rc);
  if (rc != SQLITE_OK) return failed("cannot configure the profile database");

  if (fresh) {
    std::string sql = "BEGIN IMMEDIATE;" + createSchemaSql() + "COMMIT;";
    rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      int code = rc;
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return classify(code, "cannot create the profile database");
    }
  }

  rc = load();
  if (rc != SQLITE_OK) return classify(rc, "cannot read the profile database");

  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {{&begin_, "BEGIN IMMEDIATE"},
                    {&commit_, "COMMIT"},
                    {&rollback_, "ROLLBACK"},
                    {&upsert_, kUpsert}};
  for (const auto& s : statements) {
    rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    if (rc != SQLITE_OK) return classify(rc, "cannot prepare the profile database");
  }
  // Take the write lock now, so another program holding the file is reported at open.
  rc = sqlite3_step(begin_);
  sqlite3_reset(begin_);
  if (rc != SQLITE_DONE) return classify(rc, "cannot lock the profile database");
  rc = sqlite3_step(commit_);
  sqlite3_reset(commit_);
  if (rc != SQLITE_DONE) return classify(rc, "cannot lock the profile database");

  // From here on, closing checkpoints the log into the database as usual.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ready;
}

int PrefStore::load() {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
  if (rc != SQLITE_OK) return rc;
  size_t ignoredRows = 0;
  std::string firstIgnored;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    auto text = [&](int column) {
      const char* data = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
      return std::string(data ? data : "", size_t(sqlite3_column_bytes(select, column)));
    };
    std::string key = text(0);
    std::string kind = text(1);
    int type = sqlite3_column_type(select, 2);
    std::optional<Value> value;
    if (kind == "int" && type == SQLITE_INTEGER) {
      sqlite3_int64 number = sqlite3_column_int64(select, 2);
      if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
        value = int(number);
    } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      value = float(sqlite3_column_double(select, 2));
    } else if (kind == "float" && type == SQLITE_NULL) {
      value = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
    } else if (kind == "string" && type == SQLITE_TEXT) {
      value = text(2);
    }
    if (!value) {
      if (ignoredRows++ == 0) firstIgnored = key;
      continue;
    }
    slots_.emplace(std::move(key), Slot{std::move(*value)});
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return rc;
  if (ignoredRows > 0) {
    // Only a hand-edited file gets here: say so once and leave the rows in the file.
    log_.warning("ignored " + std::to_string(ignoredRows) + " preference(s) of '" + path_ +
                 "' with an unknown kind or a bad value (the first is " +
                 quotedForLog(firstIgnored) + ")");
  }
  return SQLITE_OK;
}

PrefStore::~PrefStore() {
  if (begin_) {  // fully opened: a normal exit keeps every write
    commit();
    if (!dirty_.empty()) {
      log_.error("could not save " + std::to_string(dirty_.size()) + " change(s) of progress to '" +
                 path_ + "' before closing");
    }
  }
  for (sqlite3_stmt* stmt : {begin_, commit_, rollback_, upsert_}) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
  if (folderLock_ >= 0) ::close(folderLock_);
}

// ---------------------------------------------------------------------------------------
// Reads and writes

template <typename Kind>
const Kind* PrefStore::find(std::string_view key, const char* wantedKind) {
  auto it = slots_.find(key);
  if (it == slots_.end()) return nullptr;
  if (const Kind* value = std::get_if<Kind>(&it->second.value)) return value;
  if (!it->second.kindWarned) {
    it->second.kindWarned = true;
    log_.warning("preference " + quotedForLog(key) + " is stored as " +
                 kindName(it->second.value.index()) + " but was read as " + wantedKind +
                 "; using the default");
  }
  return nullptr;
}

int PrefStore::getInt(std::string_view key, int fallback) {
  const int* value = find<int>(key, "int");
  return value ? *value : fallback;
}

float PrefStore::getFloat(std::string_view key, float fallback) {
  const float* value = find<float>(key, "float");
  return value ? *value : fallback;
}

std::string PrefStore::getString(std::string_view key, std::string_view fallback) {
  const std::string* value = find<std::string>(key, "string");
  return value ? *value : std::string(fallback);
}

void PrefStore::setInt(std::string_view key, int value) { set(key, value); }
void PrefStore::setFloat(std::string_view key, float value) { set(key, value); }
void PrefStore::setString(std::string_view key, std::string_view value) {
  set(key, std::string(value));
}

bool PrefStore::hasKey(std::string_view key) const { return slots_.find(key) != slots_.end(); }

void PrefStore::set(std::string_view key, Value value) {
  auto it = slots_.find(key);
  if (it == slots_.end()) {
    it = slots_.emplace(std::string(key), Slot{std::move(value)}).first;
  } else {
    Slot& slot = it->second;
    if (sameValue(slot.value, value)) return;  // the game rewrites unchanged values often
    if (slot.value.index() != value.index()) slot.kindWarned = false;
    slot.value = std::move(value);
  }
  if (!it->second.dirty) {
    it->second.dirty = true;
    dirty_.push_back(it);
  }
}

std::vector<PrefStore::Entry> PrefStore::dump() const {
  std::vector<Entry> entries;
  entries.reserve(slots_.size());
  for (const auto& [key, slot] : slots_) {
    std::string text;
    if (const int* i = std::get_if<int>(&slot.value)) {
      text = std::to_string(*i);
    } else if (const float* f = std::get_if<float>(&slot.value)) {
      text = formatFloat(*f);
    } else {
      text = std::get<std::string>(slot.value);
    }
    entries.push_back({key, kindName(slot.value.index()), std::move(text)});
  }
  return entries;
}

// ---------------------------------------------------------------------------------------
// Commit and save

bool PrefStore::writeDirty(std::string* message) {
  int rc = sqlite3_step(begin_);
  sqlite3_reset(begin_);
  if (rc == SQLITE_DONE) {
    for (SlotMap::iterator it : dirty_) {
      const Value& value = it->second.value;
      sqlite3_bind_text(upsert_, 1, it->first.data(), int(it->first.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert_, 2, kindName(value.index()), -1, SQLITE_STATIC);
      if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert_, 3, *i);
      } else if (const float* f = std::get_if<float>(&value)) {
        // float -> double is exact, so the value reads back bit for bit.
        if (std::isnan(*f)) {
          sqlite3_bind_null(upsert_, 3);
        } else {
          sqlite3_bind_double(upsert_, 3, double(*f));
        }
      } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 3, s.data(), int(s.size()), SQLITE_STATIC);
      }
      rc = sqlite3_step(upsert_);
      sqlite3_reset(upsert_);
      if (rc != SQLITE_DONE) break;
    }
    if (rc == SQLITE_DONE) {
      rc = sqlite3_step(commit_);
      sqlite3_reset(commit_);
    }
  }
  sqlite3_clear_bindings(upsert_);  // the bound texts belong to slots that may change
  if (rc == SQLITE_DONE) return true;
  *message = sqlite3_errmsg(db_);
  if (!sqlite3_get_autocommit(db_)) {
    sqlite3_step(rollback_);
    sqlite3_reset(rollback_);
  }
  return false;
}

void PrefStore::commit() {
  if (dirty_.empty()) return;
  std::string message;
  if (!writeDirty(&message)) {
    // Nothing is cleared: the same writes (with any newer values) go out next time.
    noteFailure(commitFailures_,
                "could not save progress to '" + path_ + "': " + message + "; will retry");
    return;
  }
  for (SlotMap::iterator it : dirty_) it->second.dirty = false;
  dirty_.clear();
  unsynced_ = true;
  noteSuccess(commitFailures_, "progress saved to '" + path_ + "' again");
}

void PrefStore::save() {
  commit();
  if (!unsynced_) return;
  // Committed frames sit in the write-ahead log, which synchronous=NORMAL does not sync
  // at commit. Syncing the log now makes every frame in it durable (as synchronous=FULL
  // would at each commit); older frames were checkpointed into the database, and a
  // checkpoint syncs the database before the log is reused.
  sqlite3_file* wal = nullptr;
  int rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
  if (rc == SQLITE_OK && wal && wal->pMethods) rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
  if (rc != SQLITE_OK) {
    noteFailure(syncFailures_, "could not sync progress to the disk ('" + path_ +
                                   "'): " + sqlite3_errstr(rc) + "; will retry at the next save");
    return;
  }
  unsynced_ = false;
  noteSuccess(syncFailures_, "progress synced to the disk ('" + path_ + "') again");
}

void PrefStore::noteFailure(int& failures, const std::string& line) {
  if (failures++ == 0) log_.error(line);
}

void PrefStore::noteSuccess(int& failures, const std::string& line) {
  if (failures == 0) return;
  log_.warning(line + " after " + std::to_string(failures) + " failed attempt(s)");
  failures = 0;
}

// ---------------------------------------------------------------------------------------

std::string defaultProfileFolder() {
  // XDG base directories: an unset, empty or relative XDG_DATA_HOME means the default.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return (fs::path(dataHome) / "ringrise").string();
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
    home = env;
  } else {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] != '\0') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return {};
  return (fs::path(home) / ".local" / "share" / "ringrise").string();
}

}  // namespace rt
