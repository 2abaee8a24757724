#include "runtime/platform/PrefStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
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

#include "runtime/math/std_compat.h"
#include "runtime/platform/ProfileDatabase.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

constexpr const char* kFileName = "prefs.db";
// Marks the file as this game's ("Ring" in ASCII) so a foreign database is recognised.
constexpr int kApplicationId = 0x52696e67;
// Version of the table layout below; a file with another version is not ours to read.
constexpr int kFormatVersion = 1;

// The whole layout: one row per key, exactly as SQLite keeps it in the file's schema.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs("
    "  key TEXT PRIMARY KEY NOT NULL,"
    // Spelled with OR: an IN list would build a temporary table at every insert.
    "  kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
    "  value"  // no declared type: each value keeps the storage class it was bound with
    ") WITHOUT ROWID";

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
    return rt::bitCast<uint32_t>(*fa) == rt::bitCast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

std::string formatFloat(float value) {
  char text[32];
  auto result = rt::floatToChars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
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

}  // namespace

// ---------------------------------------------------------------------------------------
// Opening

namespace {

using dbimage::Row;
using DbValue = dbimage::Value;

// The value a row holds, when its kind and storage class agree: what a read gives back.
std::optional<std::variant<int, float, std::string>> valueOf(const Row& row) {
  if (row.size() != 3 || row[0].type != DbValue::Type::Text || row[1].type != DbValue::Type::Text)
    return std::nullopt;
  const std::string& kind = row[1].bytes;
  const DbValue& v = row[2];
  if (kind == "int" && v.type == DbValue::Type::Integer) {
    if (v.integer >= std::numeric_limits<int>::min() &&
        v.integer <= std::numeric_limits<int>::max())
      return int(v.integer);
  } else if (kind == "float" && v.type == DbValue::Type::Real) {
    return float(v.real);
  } else if (kind == "float" && v.type == DbValue::Type::Integer) {
    return float(v.integer);
  } else if (kind == "float" && v.type == DbValue::Type::Null) {
    return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
  } else if (kind == "string" && v.type == DbValue::Type::Text) {
    return v.bytes;
  }
  return std::nullopt;
}

std::string textOf(const std::variant<int, float, std::string>& value) {
  if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&value)) return formatFloat(*f);
  return std::get<std::string>(value);
}

PrefStore::Entry entryOf(const Row& row) {
  auto value = valueOf(row);
  return {row[0].bytes, kindName(value->index()), textOf(*value)};
}

}  // namespace

DatabaseLayout PrefStore::databaseLayout(MergeRule merge) {
  DatabaseLayout layout;
  layout.description = "profile database";
  layout.applicationId = kApplicationId;
  layout.formatVersion = kFormatVersion;
  DatabaseLayout::Table table;
  table.name = "prefs";
  table.createSql = kCreateTable;
  table.accepts = [](const Row& row) { return valueOf(row).has_value(); };
  table.prefersSecond = [merge = std::move(merge)](const Row& first, const Row& second) {
    PrefStore::Entry a = entryOf(first), b = entryOf(second);
    const PrefStore::Entry& kept = merge ? merge(a, b) : PrefStore::defaultMerge(a, b);
    return &kept == &b;
  };
  layout.tables.push_back(std::move(table));
  // One write of each kind, new and replacing, as commits make them.
  layout.writeProbe = {
      "INSERT INTO prefs(key, kind, value) VALUES ('', 'int', 0), ('', 'float', 0.5),"
      " ('', 'string', '') ON CONFLICT(key) DO UPDATE SET kind = excluded.kind,"
      " value = excluded.value"};
  return layout;
}

const PrefStore::Entry& PrefStore::defaultMerge(const Entry& first, const Entry& second) {
  if (first.kind == "int" && second.kind == "int") {
    long long a = std::strtoll(first.value.c_str(), nullptr, 10);
    long long b = std::strtoll(second.value.c_str(), nullptr, 10);
    return b > a ? second : first;
  }
  return first;
}

PrefStore::PrefStore(std::string path, Log& log) : path_(std::move(path)), log_(log) {}

std::unique_ptr<PrefStore> PrefStore::open(const std::string& folder, Log& log, std::string* error,
                                           MergeRule merge) {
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
  auto database = ProfileDatabase::open(path, databaseLayout(std::move(merge)), log, error);
  if (!database) return nullptr;

  std::unique_ptr<PrefStore> store(new PrefStore(path, log));
  store->db_ = database->handle();
  switch (database->outcome()) {
    case ProfileDatabase::Outcome::Opened:
      store->report_.outcome = OpenReport::Outcome::Opened;
      break;
    case ProfileDatabase::Outcome::Created:
      store->report_.outcome = OpenReport::Outcome::Created;
      break;
    case ProfileDatabase::Outcome::Salvaged:
      store->report_.outcome = OpenReport::Outcome::Salvaged;
      break;
    case ProfileDatabase::Outcome::MovedAside:
      store->report_.outcome = OpenReport::Outcome::MovedAside;
      break;
  }
  store->report_.movedTo = database->movedTo();
  store->database_ = std::move(database);
  int rc = store->load();
  if (rc != SQLITE_OK) {
    *error = "cannot read the profile database '" + path + "': " + sqlite3_errstr(rc);
    return nullptr;
  }
  store->report_.valuesKept = store->slots_.size();

  const struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {{&store->begin_, "BEGIN IMMEDIATE"},
                    {&store->commit_, "COMMIT"},
                    {&store->rollback_, "ROLLBACK"},
                    {&store->upsert_, kUpsert}};
  for (const auto& s : statements) {
    rc = sqlite3_prepare_v3(store->db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    if (rc != SQLITE_OK) {
      *error = "cannot prepare the profile database '" + path + "': " + sqlite3_errmsg(store->db_);
      return nullptr;
    }
  }
  store->folderLock_ = std::exchange(folderLock, -1);
  return store;
}

int PrefStore::load() {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
  if (rc != SQLITE_OK) return rc;
  size_t ignoredRows = 0;
  std::string firstIgnored;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    Row row(3);
    for (int column = 0; column < 3; ++column) {
      DbValue& v = row[size_t(column)];
      switch (sqlite3_column_type(select, column)) {
        case SQLITE_INTEGER:
          v.type = DbValue::Type::Integer;
          v.integer = sqlite3_column_int64(select, column);
          break;
        case SQLITE_FLOAT:
          v.type = DbValue::Type::Real;
          v.real = sqlite3_column_double(select, column);
          break;
        case SQLITE_TEXT: {
          v.type = DbValue::Type::Text;
          const char* data = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
          v.bytes.assign(data ? data : "", size_t(sqlite3_column_bytes(select, column)));
          break;
        }
        case SQLITE_BLOB:
          v.type = DbValue::Type::Blob;
          break;
        default:
          break;
      }
    }
    auto value = valueOf(row);
    if (!value) {
      if (ignoredRows++ == 0) firstIgnored = row[0].bytes;
      continue;
    }
    slots_.emplace(std::move(row[0].bytes), Slot{std::move(*value)});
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
    // A failure that was already under way is the owner's to report (writesFailing()).
    bool alreadyFailing = commitFailures_ > 0;
    commit();
    if (!dirty_.empty() && !alreadyFailing) {
      log_.error("could not save " + std::to_string(dirty_.size()) + " change(s) of progress to '" +
                 path_ + "' before closing: " + writeFailure_);
    }
  }
  for (sqlite3_stmt* stmt : {begin_, commit_, rollback_, upsert_}) sqlite3_finalize(stmt);
  database_.reset();  // closes (and checkpoints) before the folder is free for another game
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
  commitWrites();
  // A failed sync is retried at every commit until it succeeds, so that the failure's
  // notice goes as soon as the disk is back.
  if (syncFailures_ > 0 && commitFailures_ == 0) syncLog();
}

void PrefStore::commitWrites() {
  if (dirty_.empty()) return;
  std::string message;
  if (!writeDirty(&message)) {
    // Nothing is cleared: the same writes (with any newer values) go out next time.
    writeFailure_ = message;
    noteFailure(commitFailures_,
                "could not save progress to '" + path_ + "': " + message + "; will retry");
    return;
  }
  for (SlotMap::iterator it : dirty_) it->second.dirty = false;
  dirty_.clear();
  unsynced_ = true;
  noteSuccess(commitFailures_, "progress saved to '" + path_ + "' again");
  if (syncFailures_ == 0) writeFailure_.clear();
}

void PrefStore::save() {
  commitWrites();
  syncLog();
}

bool PrefStore::syncLog() {
  if (!unsynced_) return true;
  // Committed frames sit in the write-ahead log, which synchronous=NORMAL does not sync
  // at commit. Syncing the log now makes every frame in it durable (as synchronous=FULL
  // would at each commit); older frames were checkpointed into the database, and a
  // checkpoint syncs the database before the log is reused.
  sqlite3_file* wal = nullptr;
  int rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
  if (rc == SQLITE_OK && wal && wal->pMethods) rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
  if (rc != SQLITE_OK) {
    writeFailure_ = sqlite3_errstr(rc);
    noteFailure(syncFailures_, "could not sync progress to the disk ('" + path_ +
                                   "'): " + writeFailure_ + "; will retry");
    return false;
  }
  unsynced_ = false;
  noteSuccess(syncFailures_, "progress synced to the disk ('" + path_ + "') again");
  if (commitFailures_ == 0) writeFailure_.clear();
  return true;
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
