// A profile folder of its own and a captured log for each PrefStore test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/PrefStore.h"
#include "runtime/scene/Log.h"
#include "tests/support/temp_folder.h"

namespace test {

// Rewrites the closed database as the game's first format kept it: the same rows, each
// value of the storage class it had, in format 1's table (no check of each row).
inline void rewriteAsFormat1(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::vector<sqlite3_value*> values;
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr),
            SQLITE_OK);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < 3; ++c) values.push_back(sqlite3_value_dup(sqlite3_column_value(stmt, c)));
  }
  sqlite3_finalize(stmt);
  ASSERT_EQ(sqlite3_exec(db,
                         "BEGIN; DROP TABLE prefs; CREATE TABLE prefs("
                         "  key TEXT PRIMARY KEY NOT NULL,"
                         "  kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR"
                         " kind = 'string'),"
                         "  value"
                         ") WITHOUT ROWID; PRAGMA user_version = 1",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES (?, ?, ?)", -1, &stmt, nullptr),
            SQLITE_OK);
  for (size_t row = 0; row + 2 < values.size(); row += 3) {
    for (int c = 0; c < 3; ++c) sqlite3_bind_value(stmt, c + 1, values[row + size_t(c)]);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  for (sqlite3_value* v : values) sqlite3_value_free(v);
  // VACUUM: the file holds nothing of format 2 any more, as a real format-1 file would not.
  ASSERT_EQ(sqlite3_exec(db, "COMMIT; VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

class PrefStoreFixture : public ::testing::Test {
 protected:
  PrefStoreFixture() {
    log.setCapture(true);
    log.setEchoToStderr(false);
  }

  // Opens the store in the test's folder; a failure to open fails the test.
  std::unique_ptr<rt::PrefStore> open() {
    std::string error;
    auto store = rt::PrefStore::open(folder.path(), log, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  std::string dbPath() const { return folder / "prefs.db"; }

  // See test::rewriteAsFormat1.
  void rewriteAsFormat1() { test::rewriteAsFormat1(dbPath()); }

  TempFolder folder;
  rt::Log log;
};

}  // namespace test
