// What a check of our own on each stored row would cost: a CRC-32 of the row's key, kind
// and value, kept in a fourth column, computed at each write and verified at open.
// SQLite's own checks see a damaged page, not a changed byte inside a value, so this is
// the price of seeing that too. The commit and the load here do what the preference
// store does (same table, pragmas and statements), once as the store is and once with
// the checksum column; compare the medians with each other and with BM_WriteAndCommit
// and BM_OpenProfile60Keys of prefstore_bench. The profile lives under TMPDIR.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CRC-32 (the zlib polynomial), one table lookup per byte.
class Crc32 {
 public:
  Crc32() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table_[n] = c;
    }
  }
  uint32_t add(uint32_t crc, const void* data, size_t size) const {
    const auto* bytes = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t n = 0; n < size; ++n) crc = table_[(crc ^ bytes[n]) & 0xff] ^ (crc >> 8);
    return ~crc;
  }

 private:
  std::array<uint32_t, 256> table_{};
};
const Crc32 crc32;

// A row as the store would sum it: key, a zero byte, kind, a zero byte, the value's bytes
// (an int as 8 little-endian bytes, text as is).
uint32_t rowChecksum(const std::string& key, const char* kind, const void* value, size_t size) {
  static const char zero = 0;
  uint32_t crc = crc32.add(0, key.data(), key.size());
  crc = crc32.add(crc, &zero, 1);
  crc = crc32.add(crc, kind, std::strlen(kind));
  crc = crc32.add(crc, &zero, 1);
  return crc32.add(crc, value, size);
}

class ProfileFolder {
 public:
  ProfileFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ringrise-bench-XXXXXX");
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ProfileFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string database() const { return path_ + "/prefs.db"; }

 private:
  std::string path_;
};

struct Row {
  std::string key, kind, text;  // text: the value of a string row
  int64_t number = 0;           // the value of an int row
};

// The 60 keys of a player well into the game (the same as prefstore_bench's).
std::vector<Row> gameRows() {
  std::vector<Row> rows = {{"level", "int", "", 57},         {"highScore", "int", "", 18250},
                           {"coin", "int", "", 2330},        {"requiredCoin", "int", "", 1300},
                           {"currentBall", "string", "ball12"}, {"chstReward", "int", "", 4},
                           {"chestFill", "int", "", 60},     {"tast4Require", "int", "", 2},
                           {"r_game", "int", "", 31},        {"afdsa", "string", "gbdds"},
                           {"allBallIsAvailable", "string", ""}};
  for (const char* key :
       {"_NEXT_DAILY_REWARD_TIME", "BALLAD_NEXT_DAILY_REWARD_TIME", "SPIN_NEXT_DAILY_REWARD_TIME",
        "Ad_TimeSpan_TIME", "OVARO_NEXT_DAILY_REWARD_TIME"}) {
    rows.push_back({key, "string", "5249212345678901234"});
  }
  for (int n = 1; n <= 36; ++n) rows.push_back({"ball" + std::to_string(n), "string", "isAvailable"});
  for (int n = 10; n <= 17; ++n) rows.push_back({"ball" + std::to_string(n) + "Ad", "int", "", n % 3});
  return rows;
}

uint32_t checksumOf(const Row& row) {
  if (row.kind == "int") return rowChecksum(row.key, "int", &row.number, sizeof row.number);
  return rowChecksum(row.key, row.kind.c_str(), row.text.data(), row.text.size());
}

// The store's database, with or without the checksum column.
class Database {
 public:
  Database(const std::string& path, bool checked) : checked_(checked) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string sql =
        "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
        " kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
        " value" +
        std::string(checked ? ", crc INTEGER NOT NULL" : "") + ") WITHOUT ROWID;";
    ok_ = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string upsert =
        checked ? "INSERT INTO prefs(key, kind, value, crc) VALUES (?1, ?2, ?3, ?4)"
                  " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value,"
                  " crc = excluded.crc"
                : "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)"
                  " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    for (auto [stmt, text] : {std::pair{&begin_, "BEGIN IMMEDIATE"}, {&commit_, "COMMIT"},
                              {&upsert_, upsert.c_str()},
                              {&select_, checked ? "SELECT key, kind, value, crc FROM prefs"
                                                 : "SELECT key, kind, value FROM prefs"}}) {
      ok_ = ok_ && sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) ==
                       SQLITE_OK;
    }
  }
  ~Database() {
    for (sqlite3_stmt* stmt : {begin_, commit_, upsert_, select_}) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }
  bool ok() const { return ok_; }

  // One frame's commit of `rows`, as the store's writeDirty does it.
  bool commit(const std::vector<const Row*>& rows) {
    bool done = step(begin_);
    for (const Row* row : rows) {
      if (!done) break;
      sqlite3_bind_text(upsert_, 1, row->key.data(), int(row->key.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert_, 2, row->kind.c_str(), -1, SQLITE_STATIC);
      if (row->kind == "int") {
        sqlite3_bind_int64(upsert_, 3, row->number);
      } else {
        sqlite3_bind_text(upsert_, 3, row->text.data(), int(row->text.size()), SQLITE_STATIC);
      }
      if (checked_) sqlite3_bind_int64(upsert_, 4, checksumOf(*row));
      done = step(upsert_);
    }
    sqlite3_clear_bindings(upsert_);
    return done && step(commit_);
  }

  // Reads every row as the store's load does, verifying each checksum when kept.
  size_t load() {
    size_t good = 0;
    while (sqlite3_step(select_) == SQLITE_ROW) {
      Row row;
      row.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(select_, 0)),
                     size_t(sqlite3_column_bytes(select_, 0)));
      row.kind = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
      if (sqlite3_column_type(select_, 2) == SQLITE_INTEGER) {
        row.number = sqlite3_column_int64(select_, 2);
      } else {
        row.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(select_, 2)),
                        size_t(sqlite3_column_bytes(select_, 2)));
      }
      good += !checked_ || uint32_t(sqlite3_column_int64(select_, 3)) == checksumOf(row);
    }
    sqlite3_reset(select_);
    return good;
  }

 private:
  bool step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt *begin_ = nullptr, *commit_ = nullptr, *upsert_ = nullptr, *select_ = nullptr;
  bool checked_;
  bool ok_ = false;
};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, size_t(q * micros.size()))]; };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
}

// The checksum alone, of the game's longest row (a cooldown time) and of the coin row.
void BM_RowChecksum(benchmark::State& state) {
  Row row = state.range(0) ? Row{"OVARO_NEXT_DAILY_REWARD_TIME", "string", "5249212345678901234"}
                           : Row{"coin", "int", "", 2330};
  for (auto _ : state) {
    benchmark::DoNotOptimize(checksumOf(row));
    ++row.number;
  }
}
BENCHMARK(BM_RowChecksum)->ArgName("longest")->Arg(0)->Arg(1);

// A frame that earned a coin: one row upserted and committed (checked: with its checksum).
void BM_CommitOneRow(benchmark::State& state) {
  ProfileFolder folder;
  Database db(folder.database(), state.range(0) != 0);
  std::vector<Row> rows = gameRows();
  std::vector<const Row*> all;
  for (const Row& row : rows) all.push_back(&row);
  if (!db.ok() || !db.commit(all)) return state.SkipWithError("cannot set up the database");
  Row& coin = *std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.key == "coin"; });
  std::vector<double> micros;
  micros.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    auto start = Clock::now();
    ++coin.number;
    bool done = db.commit({&coin});
    auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (!done) return state.SkipWithError("a commit failed");
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
  }
  reportPercentiles(state, micros);
}
BENCHMARK(BM_CommitOneRow)->ArgName("checked")->Arg(0)->Arg(1)->UseManualTime()
    ->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Reading the 60 rows at open (checked: verifying every checksum).
void BM_Load60Rows(benchmark::State& state) {
  ProfileFolder folder;
  Database db(folder.database(), state.range(0) != 0);
  std::vector<Row> rows = gameRows();
  std::vector<const Row*> all;
  for (const Row& row : rows) all.push_back(&row);
  if (!db.ok() || !db.commit(all)) return state.SkipWithError("cannot set up the database");
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = Clock::now();
    size_t good = db.load();
    auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (good != rows.size()) return state.SkipWithError("a row failed its check");
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
  }
  reportPercentiles(state, micros);
}
BENCHMARK(BM_Load60Rows)->ArgName("checked")->Arg(0)->Arg(1)->UseManualTime()
    ->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
