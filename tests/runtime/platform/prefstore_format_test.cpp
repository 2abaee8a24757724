// The preference database's format 2: a format-1 file is migrated at its first open with
// every value kept, and each row's own check finds a changed byte inside an intact value
// that SQLite's checks cannot see (one flipped bit mended, other damage reported).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/sql_and_die.h"
#include "tests/support/prefstore_fixture.h"

namespace fs = std::filesystem;

namespace {

using ::test::readFile;
using ::test::writeFile;

using test::PrefStoreFixture;
using Outcome = rt::PrefStore::OpenReport::Outcome;

int userVersion(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  int version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    version = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return version;
}

std::map<std::string, std::string> valuesOf(const rt::PrefStore& store) {
  std::map<std::string, std::string> values;
  for (const auto& e : store.dump()) values[e.key] = e.kind + " " + e.value;
  return values;
}

// A player well into the game, with values of every kind and storage class (a NaN is kept
// as NULL, a long text goes on overflow pages).
void writeProgress(rt::PrefStore& store) {
  store.setInt("level", 57);
  store.setInt("coin", 94619617);  // 0x05A3C7E1: four stored bytes found nowhere else
  store.setInt("zero", 0);
  store.setInt("lowest", -2147483647 - 1);
  store.setFloat("chestFill", 60.125f);
  store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  store.setString("currentBall", "ball12");
  store.setString("afdsa", "gbddsXYZ");
  store.setString("SPIN_NEXT_DAILY_REWARD_TIME", "5249212345678901234");
  for (int n = 1; n <= 36; ++n) store.setString("ball" + std::to_string(n), "isAvailable");
  store.setString("zz.notes", std::string(9000, 'n'));
}

// ---------------------------------------------------------------------------------------

struct MigrationCase {
  const char* name;
  // Leaves the format-1 file (closed, without its log) as the case has it.
  std::function<void(const std::string& path)> prepare;
  Outcome expect;
};
void PrintTo(const MigrationCase& c, std::ostream* os) { *os << c.name; }

using test::runSqlAndDie;

const MigrationCase kMigrations[] = {
    {"aClosedFile", [](const std::string&) {}, Outcome::Migrated},
    {"aFileWithTheLogOfAKilledSession",
     [](const std::string& path) {
       runSqlAndDie(path, "UPDATE prefs SET value = value + 1 WHERE key = 'level';"
                          "UPDATE prefs SET value = value - 1 WHERE key = 'level'");
     },
     Outcome::Migrated},
    // Damaged in its own format (its definition one letter off): salvaged straight into
    // format 2, the damaged file kept beside.
    {"aDamagedFile",
     [](const std::string& path) {
       std::string bytes = readFile(path);
       size_t at = bytes.find("CREATE TABLE");
       ASSERT_NE(at, std::string::npos);
       bytes.replace(at, 12, "CREATE TABLx");
       writeFile(path, bytes);
     },
     Outcome::Salvaged},
};

class PrefStoreMigration : public PrefStoreFixture,
                           public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(PrefStoreMigration, AFormat1FileBecomesFormat2WithEveryValueKept) {
  std::map<std::string, std::string> written;
  {
    auto store = open();
    ASSERT_TRUE(store);
    writeProgress(*store);
    store->commit();
    written = valuesOf(*store);
  }
  rewriteAsFormat1();
  ASSERT_EQ(userVersion(dbPath()), 1);
  GetParam().prepare(dbPath());
  if (HasFatalFailure()) return;
  log.clearCaptured();

  auto store = open();
  ASSERT_TRUE(store);
  const auto& report = store->openReport();
  EXPECT_EQ(int(report.outcome), int(GetParam().expect)) << "4 migrated, 2 salvaged";
  EXPECT_EQ(report.migratedFrom, 1);
  EXPECT_EQ(report.valuesDamaged, 0u);
  EXPECT_EQ(valuesOf(*store), written);
  EXPECT_EQ(report.valuesKept, written.size());
  ASSERT_EQ(log.captured().size(), 1u);
  const std::string& line = log.captured().front();
  EXPECT_NE(line.find("'" + dbPath() + "'"), std::string::npos) << line;
  if (GetParam().expect == Outcome::Migrated) {
    EXPECT_NE(line.find("had the older format 1; rewrote its " + std::to_string(written.size()) +
                        " value(s) in format 2"),
              std::string::npos)
        << line;
    EXPECT_TRUE(report.movedTo.empty()) << "nothing is moved aside for its age";
  } else {
    EXPECT_NE(line.find("in a fresh database of format 2"), std::string::npos) << line;
    EXPECT_TRUE(fs::exists(report.movedTo)) << report.movedTo;
  }
  store->setInt("level", 58);  // a commit in the new format
  store.reset();

  EXPECT_EQ(userVersion(dbPath()), 2);
  log.clearCaptured();
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->openReport().outcome, Outcome::Opened);
  EXPECT_EQ(store->openReport().migratedFrom, 0);
  written["level"] = "int 58";
  EXPECT_EQ(valuesOf(*store), written);
  EXPECT_TRUE(log.captured().empty()) << log.captured().front();
}

INSTANTIATE_TEST_SUITE_P(Format1, PrefStoreMigration, ::testing::ValuesIn(kMigrations),
                         [](const ::testing::TestParamInfo<MigrationCase>& param) {
                           return std::string(param.param.name);
                         });

// ---------------------------------------------------------------------------------------

struct ValueDamage {
  const char* name;
  std::string stored;   // the value's bytes as SQLite keeps them, found once in the file
  std::string changed;  // what the damage leaves there
  const char* key;
  const char* readBack;  // "kind value" the store gives after the open
  bool repaired;
};
void PrintTo(const ValueDamage& c, std::ostream* os) { *os << c.name; }

std::string bytesOf(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += char(b);
  return out;
}

const ValueDamage kValueDamage[] = {
    // One flipped bit: mended, the saved value comes back.
    {"anIntsBitFlipped", bytesOf({0x05, 0xa3, 0xc7, 0xe1}), bytesOf({0x05, 0xa3, 0xc7, 0xf1}),
     "coin", "int 94619617", true},
    {"anIntsSignBitFlipped", bytesOf({0x05, 0xa3, 0xc7, 0xe1}), bytesOf({0x85, 0xa3, 0xc7, 0xe1}),
     "coin", "int 94619617", true},
    {"aFloatsBitFlipped", bytesOf({0x40, 0x4e, 0x10, 0, 0, 0, 0, 0}),
     bytesOf({0x40, 0x4e, 0x18, 0, 0, 0, 0, 0}), "chestFill", "float 60.125", true},
    {"aTextsLastBitFlipped", "gbddsXYZ", "gbddsXYX", "afdsa", "string gbddsXYZ", true},
    {"aTextsFirstBitFlipped", "gbddsXYZ", "cbddsXYZ", "afdsa", "string gbddsXYZ", true},
    // More than one bit: found and reported, the value kept as read (it may be wrong, but
    // it beats the default).
    {"anIntsBytesChanged", bytesOf({0x05, 0xa3, 0xc7, 0xe1}), bytesOf({0x05, 0xa3, 0x00, 0x00}),
     "coin", "int 94568448", false},
    {"aTextsBytesChanged", "gbddsXYZ", "gbddsQQQ", "afdsa", "string gbddsQQQ", false},
};

class PrefStoreRowCheck : public PrefStoreFixture,
                          public ::testing::WithParamInterface<ValueDamage> {};

TEST_P(PrefStoreRowCheck, AChangedValueInASoundFileIsFoundAndMendedOrReported) {
  const ValueDamage& c = GetParam();
  std::map<std::string, std::string> written;
  {
    auto store = open();
    ASSERT_TRUE(store);
    writeProgress(*store);
    store->commit();
    written = valuesOf(*store);
  }
  ASSERT_FALSE(fs::exists(dbPath() + "-wal")) << "closing checkpointed the log";
  std::string bytes = readFile(dbPath());
  size_t at = bytes.find(c.stored);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(c.stored, at + 1), std::string::npos) << "the value is in the file once";
  bytes.replace(at, c.stored.size(), c.changed);
  writeFile(dbPath(), bytes);

  // SQLite's own checks see nothing wrong.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }

  auto store = open();
  ASSERT_TRUE(store);
  const auto& report = store->openReport();
  EXPECT_EQ(report.outcome, Outcome::Salvaged);
  EXPECT_EQ(report.valuesDamaged, 1u);
  EXPECT_EQ(report.valuesRepaired, c.repaired ? 1u : 0u);
  EXPECT_EQ(report.valuesKept, written.size());
  EXPECT_TRUE(report.movedTo.empty()) << "the file stays in place";
  std::map<std::string, std::string> expected = written;
  expected[c.key] = c.readBack;
  EXPECT_EQ(valuesOf(*store), expected);
  ASSERT_EQ(log.captured().size(), 1u);
  const std::string& line = log.captured().front();
  EXPECT_NE(line.find("'" + dbPath() + "' is damaged (1 value(s) failed their check, the first '" +
                      c.key + "'); repaired " + (c.repaired ? "1" : "0")),
            std::string::npos)
      << line;
  store.reset();

  // The value went back with a check that holds: the next open finds the file whole.
  log.clearCaptured();
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->openReport().outcome, Outcome::Opened);
  EXPECT_EQ(valuesOf(*store), expected);
  EXPECT_TRUE(log.captured().empty()) << log.captured().front();
}

INSTANTIATE_TEST_SUITE_P(Format2, PrefStoreRowCheck, ::testing::ValuesIn(kValueDamage),
                         [](const ::testing::TestParamInfo<ValueDamage>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
