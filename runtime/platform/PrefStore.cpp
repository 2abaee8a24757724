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
#include "runtime/platform/profile_sync.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

constexpr const char* kFileName = "prefs.db";
// Marks the file as this game's ("Ring" in ASCII) so a foreign database is recognised.
constexpr int kApplicationId = 0x52696e67;
// Version of the table layout below; a file with another version is not ours to read.
// Format 2 added the check of each row (a CRC-32 in its fourth column); a format-1 file
// is migrated at its first open.
constexpr int kFormatVersion = 2;

// The whole layout: one row per key, exactly as SQLite keeps it in the file's schema.
// STRICT, so that SQLite's integrity check also checks every column's type.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs("
    "  key TEXT PRIMARY KEY NOT NULL,"
    // Spelled with OR: an IN list would build a temporary table at every insert.
    "  kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
    "  value ANY,"  // each value keeps the storage class it was bound with
    "  crc INTEGER NOT NULL"  // rowSum() of the other three
    ") STRICT, WITHOUT ROWID";

// Format 1, as its files hold it: the same rows without their check.
constexpr const char* kCreateTableFormat1 =
    "CREATE TABLE prefs("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
    "  value"
    ") WITHOUT ROWID";

constexpr const char* kSelectAll = "SELECT key, kind, value, crc FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value, crc) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value,"
    " crc = excluded.crc";

// CRC-32 (the zlib polynomial), one table lookup per byte.
struct Crc32Table {
  uint32_t entries[256];
  constexpr Crc32Table() : entries() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};
constexpr Crc32Table kCrc32;

uint32_t crc32(uint32_t crc, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t n = 0; n < size; ++n) crc = kCrc32.entries[(crc ^ bytes[n]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

// The check of a row: a CRC-32 of its key, a zero byte, its kind, a zero byte, the
// value's storage class ('i', 'r', 't', 'b' or 'n') and the value's bytes (a number as
// its 8 bytes, little-endian; a text or a blob as it is; nothing for null).
uint32_t rowSum(std::string_view key, std::string_view kind, char type, const void* bytes,
                size_t size) {
  static constexpr char kZero = 0;
  uint32_t crc = crc32(0, key.data(), key.size());
  crc = crc32(crc, &kZero, 1);
  crc = crc32(crc, kind.data(), kind.size());
  crc = crc32(crc, &kZero, 1);
  crc = crc32(crc, &type, 1);
  return crc32(crc, bytes, size);
}

// Little-endian bytes of a number, the same on every machine.
void littleEndian(uint64_t bits, unsigned char out[8]) {
  for (int n = 0; n < 8; ++n) out[n] = static_cast<unsigned char>(bits >> (8 * n));
}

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
  if (row.size() < 3 || row[0].type != DbValue::Type::Text || row[1].type != DbValue::Type::Text)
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

// The check of a row read from the file: its key, kind and value (the first three columns).
uint32_t rowSum(const Row& row) {
  const DbValue& v = row[2];
  unsigned char number[8];
  switch (v.type) {
    case DbValue::Type::Integer:
      littleEndian(uint64_t(v.integer), number);
      return rowSum(row[0].bytes, row[1].bytes, 'i', number, 8);
    case DbValue::Type::Real:
      littleEndian(rt::bitCast<uint64_t>(v.real), number);
      return rowSum(row[0].bytes, row[1].bytes, 'r', number, 8);
    case DbValue::Type::Text:
      return rowSum(row[0].bytes, row[1].bytes, 't', v.bytes.data(), v.bytes.size());
    case DbValue::Type::Blob:
      return rowSum(row[0].bytes, row[1].bytes, 'b', v.bytes.data(), v.bytes.size());
    case DbValue::Type::Null:
      break;
  }
  return rowSum(row[0].bytes, row[1].bytes, 'n', nullptr, 0);
}

// The check a format-2 row holds in its fourth column, if it holds one that can be.
std::optional<uint32_t> storedSum(const Row& row) {
  if (row.size() != 4 || row[3].type != DbValue::Type::Integer || row[3].integer < 0 ||
      row[3].integer > int64_t(UINT32_MAX))
    return std::nullopt;
  return uint32_t(row[3].integer);
}

bool sumHolds(const Row& row) {
  std::optional<uint32_t> stored = storedSum(row);
  return stored && *stored == rowSum(row);
}

// The bytes SQLite keeps for an integer: the fewest of 1, 2, 3, 4, 6 or 8 (big-endian,
// two's complement) that hold it; 0 and 1 take none (their record type says them).
int storedIntegerSize(int64_t v) {
  if (v == 0 || v == 1) return 0;
  for (int size : {1, 2, 3, 4, 6}) {
    int64_t limit = int64_t(1) << (8 * size - 1);
    if (v >= -limit && v < limit) return size;
  }
  return 8;
}

// Mends a row whose check fails when one flipped bit explains it: a bit of the check
// itself, or of the value as SQLite stores it (a number's bytes, a text's bytes, the
// record type that tells 0 from 1). At most 8 trial patterns per stored byte of the
// value, and only for a row whose check failed. True, with the row mended, if one fits.
bool repairOneBit(Row& row, uint32_t stored) {
  const uint32_t actual = rowSum(row);
  if (std::popcount(stored ^ actual) == 1) return true;  // the check's own bit: the row is right
  DbValue& v = row[2];
  switch (v.type) {
    case DbValue::Type::Integer: {
      const int64_t original = v.integer;
      const int size = storedIntegerSize(original);
      if (size == 0) {
        v.integer = 1 - original;
        if (rowSum(row) == stored) return true;
      }
      for (int bit = 0; bit < 8 * size; ++bit) {
        // Flip the bit of the stored bytes, then read them back sign-extended.
        uint64_t bits = uint64_t(original) ^ (uint64_t(1) << bit);
        int shift = 64 - 8 * size;
        v.integer = int64_t(bits << shift) >> shift;
        if (rowSum(row) == stored) return true;
      }
      v.integer = original;
      return false;
    }
    case DbValue::Type::Real: {
      const double original = v.real;
      for (int bit = 0; bit < 64; ++bit) {
        v.real = rt::bitCast<double>(rt::bitCast<uint64_t>(original) ^ (uint64_t(1) << bit));
        if (rowSum(row) == stored) return true;
      }
      v.real = original;
      return false;
    }
    case DbValue::Type::Text:
    case DbValue::Type::Blob: {
      // A CRC is linear: flipping one bit changes the sum by a pattern that depends only on
      // how many bytes follow that bit, and the value's bytes end the summed bytes. So the
      // trial sums come from the bit's pattern alone, one step per byte from the end,
      // instead of summing the whole row again for each bit (a long text would make that
      // quadratic).
      const uint32_t syndrome = stored ^ actual;
      uint32_t change[8];
      for (int bit = 0; bit < 8; ++bit) change[bit] = kCrc32.entries[1u << bit];
      for (size_t n = v.bytes.size(); n-- > 0;) {
        for (int bit = 0; bit < 8; ++bit) {
          if (change[bit] == syndrome) {
            v.bytes[n] = char(v.bytes[n] ^ (1 << bit));
            if (rowSum(row) == stored) return true;
            v.bytes[n] = char(v.bytes[n] ^ (1 << bit));
          }
          // The same flip one byte further from the end.
          change[bit] = kCrc32.entries[change[bit] & 0xff] ^ (change[bit] >> 8);
        }
      }
      return false;
    }
    case DbValue::Type::Null:
      return false;
  }
  return false;
}

}  // namespace

DatabaseLayout PrefStore::databaseLayout(MergeRule merge) {
  auto prefersSecond = [merge = std::move(merge)](const Row& first, const Row& second) {
    PrefStore::Entry a = entryOf(first), b = entryOf(second);
    const PrefStore::Entry& kept = merge ? merge(a, b) : PrefStore::defaultMerge(a, b);
    return &kept == &b;
  };

  // Format 1, as a file of it is checked and salvaged before its migration.
  auto format1 = std::make_shared<DatabaseLayout>();
  format1->description = "profile database";
  format1->applicationId = kApplicationId;
  format1->formatVersion = 1;
  DatabaseLayout::Table old;
  old.name = "prefs";
  old.createSql = kCreateTableFormat1;
  old.accepts = [](const Row& row) { return row.size() == 3 && valueOf(row).has_value(); };
  old.prefersSecond = prefersSecond;
  format1->tables.push_back(std::move(old));
  format1->writeProbe = {
      "INSERT INTO prefs(key, kind, value) VALUES ('', 'int', 0), ('', 'float', 0.5),"
      " ('', 'string', '') ON CONFLICT(key) DO UPDATE SET kind = excluded.kind,"
      " value = excluded.value"};

  DatabaseLayout layout;
  layout.description = "profile database";
  layout.applicationId = kApplicationId;
  layout.formatVersion = kFormatVersion;
  DatabaseLayout::Table table;
  table.name = "prefs";
  table.createSql = kCreateTable;
  // A row whose check fails is still taken (load() mends or reports it); of two rows of
  // one key, one whose check holds beats one whose check fails.
  table.accepts = [](const Row& row) {
    return row.size() == 4 && valueOf(row).has_value() && storedSum(row).has_value();
  };
  table.prefersSecond = [prefersSecond](const Row& first, const Row& second) {
    bool firstHolds = sumHolds(first), secondHolds = sumHolds(second);
    if (firstHolds != secondHolds) return secondHolds;
    return prefersSecond(first, second);
  };
  layout.tables.push_back(std::move(table));
  // One write of each kind, new and replacing, as commits make them.
  layout.writeProbe = {
      "INSERT INTO prefs(key, kind, value, crc) VALUES ('', 'int', 0, 0), ('', 'float', 0.5, 0),"
      " ('', 'string', '', 0) ON CONFLICT(key) DO UPDATE SET kind = excluded.kind,"
      " value = excluded.value, crc = excluded.crc"};
  // A format-1 row keeps its three columns and gains its check.
  layout.migrations.push_back(
      {format1, [](size_t, const Row& row, Row* upgraded) {
         if (row.size() != 3) return false;
         *upgraded = row;
         DbValue sum;
         sum.type = DbValue::Type::Integer;
         sum.integer = int64_t(rowSum(row));
         upgraded->push_back(sum);
         return true;
       }});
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
    case ProfileDatabase::Outcome::Migrated:
      store->report_.outcome = OpenReport::Outcome::Migrated;
      break;
  }
  store->report_.migratedFrom = database->migratedFrom();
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
  // Rows mended or kept as read go back with a check that holds, so the damage is
  // reported once.
  store->commitWrites();
  // A created, migrated, salvaged or moved-aside file is kept as it now stands.
  if (store->report_.outcome != OpenReport::Outcome::Opened) profileFilesChanged();
  store->folderLock_ = std::exchange(folderLock, -1);
  return store;
}

int PrefStore::load() {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
  if (rc != SQLITE_OK) return rc;
  size_t ignoredRows = 0;
  std::string firstIgnored;
  size_t repaired = 0;
  std::string firstDamaged;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    Row row;
    for (int column = 0; column < 4; ++column) row.push_back(columnValue(select, column));
    // SQLite sees a damaged page, not a changed byte inside a value: each row's own check
    // does. One flipped bit is mended; other damage leaves the value as read (it may be
    // wrong, but it beats the default) and is reported.
    // A row that cannot be read as a value even so (a hand edit) is left out, as before.
    bool damaged = false, mended = false;
    if (std::optional<uint32_t> stored = storedSum(row); !stored || *stored != rowSum(row)) {
      damaged = true;
      mended = stored && repairOneBit(row, *stored);
    }
    auto value = valueOf(row);
    if (!value) {
      if (ignoredRows++ == 0) firstIgnored = row[0].bytes;
      continue;
    }
    if (damaged) {
      if (damagedRows_++ == 0) firstDamaged = row[0].bytes;
      repaired += mended;
    }
    auto it = slots_.emplace(std::move(row[0].bytes), Slot{std::move(*value)}).first;
    if (damaged) {
      it->second.dirty = true;  // written back with a check that holds
      dirty_.push_back(it);
    }
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return rc;
  if (ignoredRows > 0) {
    // Only a hand-edited file gets here: say so once and leave the rows in the file.
    log_.warning("ignored " + std::to_string(ignoredRows) + " preference(s) of '" + path_ +
                 "' with an unknown kind or a bad value (the first is " +
                 quotedForLog(firstIgnored) + ")");
  }
  if (damagedRows_ > 0) {
    report_.outcome = OpenReport::Outcome::Salvaged;
    report_.valuesDamaged = damagedRows_;
    report_.valuesRepaired = repaired;
    log_.warning("the profile database '" + path_ + "' is damaged (" +
                 std::to_string(damagedRows_) + " value(s) failed their check, the first " +
                 quotedForLog(firstDamaged) + "); repaired " + std::to_string(repaired) +
                 " (one flipped bit), kept " + std::to_string(damagedRows_ - repaired) +
                 " as read");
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

namespace {

// The check of a value as writeDirty binds it (rowSum() of the row it reads back as).
int64_t sumOf(const std::string& key, const std::variant<int, float, std::string>& value) {
  unsigned char number[8];
  if (const int* i = std::get_if<int>(&value)) {
    littleEndian(uint64_t(int64_t(*i)), number);
    return rowSum(key, "int", 'i', number, 8);
  }
  if (const float* f = std::get_if<float>(&value)) {
    if (std::isnan(*f)) return rowSum(key, "float", 'n', nullptr, 0);
    littleEndian(rt::bitCast<uint64_t>(double(*f)), number);
    return rowSum(key, "float", 'r', number, 8);
  }
  const std::string& s = std::get<std::string>(value);
  return rowSum(key, "string", 't', s.data(), s.size());
}

}  // namespace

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
      sqlite3_bind_int64(upsert_, 4, sumOf(it->first, value));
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
  profileFilesChanged();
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
