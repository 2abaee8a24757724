// Every kind of file that can be found in a profile database's place, for both of the
// profile's databases: real files damaged as disks, crashes, other programs and other
// versions of the game leave them, each opened as the game opens it. For each: the
// outcome, the values that come back (never one that was not in the file), the name the
// file was moved to and its bytes there, and for a refused file that the folder is left
// byte for byte as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "runtime/platform/LocalGameServices.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/platform/ProfileDatabase.h"
#include "runtime/scene/Log.h"
#include "runtime/scene/World.h"
#include "tests/support/sql_and_die.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace {

using ::test::readFile;
using ::test::writeFile;

namespace fs = std::filesystem;
using Outcome = rt::ProfileDatabase::Outcome;

constexpr size_t kPageSize = 4096;

std::string randomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = readFile(entry.path().string());
  return files;
}

void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "") << " in " << sql;
  sqlite3_free(message);
  sqlite3_close(db);
}

// Runs `sql` on the closed database in a process that is then killed, as a game killed
// in the middle of a session is: the change lives in the -wal file it leaves behind.
void runSqlAndDie(const std::string& path, const std::string& sql) {
  test::runSqlAndDie(path, sql);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(fs::exists(path + "-wal"));
}

// ---------------------------------------------------------------------------------------
// The two databases, written with known rows and opened as the game opens them.

struct Opened {
  bool ok = false;
  bool refused = false;
  Outcome outcome = Outcome::Created;
  size_t valuesKept = 0;  // as the open reports it
  std::string movedTo;
  std::string error;
  std::set<std::string> rows;  // every row read back, as text
};

class Database {
 public:
  virtual ~Database() = default;
  virtual std::string fileName() const = 0;
  // Fills a fresh database in `folder` with the known rows and closes it.
  virtual void write(const std::string& folder) = 0;
  virtual Opened open(const std::string& folder, rt::Log& log) = 0;
  // A change that rewrites every page of the rows and none of the header.
  virtual std::string touchSql() const = 0;
  // The format version the game writes.
  virtual int formatVersion() const = 0;
  // Rows of `write`, as open() reads them back.
  const std::set<std::string>& known() const { return known_; }
  // How many of them are in the first table.
  virtual size_t firstTableRows() const { return known_.size(); }

 protected:
  std::set<std::string> known_;
};

class Prefs : public Database {
 public:
  std::string fileName() const override { return "prefs.db"; }
  std::string touchSql() const override { return "UPDATE prefs SET value = value"; }
  int formatVersion() const override { return rt::PrefStore::databaseLayout().formatVersion; }

  void write(const std::string& folder) override {
    rt::Log log;
    log.setEchoToStderr(false);
    auto store = rt::PrefStore::open(folder, log, nullptr);
    ASSERT_TRUE(store);
    // A player well into the game: 61 keys of all three kinds, one long enough to go
    // on overflow pages.
    store->setInt("level", 57);
    store->setInt("highScore", 18250);
    store->setInt("coin", 2330);
    store->setInt("requiredCoin", 1300);
    store->setString("currentBall", "ball12");
    store->setFloat("chestFill", 60.0f);
    store->setInt("chstReward", 4);
    store->setInt("tast4Require", 2);
    store->setInt("r_game", 31);
    store->setString("afdsa", "gbdds");
    store->setString("allBallIsAvailable", "");
    for (const char* key :
         {"_NEXT_DAILY_REWARD_TIME", "BALLAD_NEXT_DAILY_REWARD_TIME", "SPIN_NEXT_DAILY_REWARD_TIME",
          "Ad_TimeSpan_TIME", "OVARO_NEXT_DAILY_REWARD_TIME"}) {
      store->setString(key, "-8584662174123408000");
    }
    for (int n = 1; n <= 36; ++n)
      store->setString("ball" + std::to_string(n), n % 4 ? "isAvailable" : "");
    for (int n = 10; n <= 17; ++n) store->setInt("ball" + std::to_string(n) + "Ad", n % 3);
    store->setString("zz.notes", std::string(9000, 'n'));
    store->commit();
    known_ = rowsOf(*store);
    ASSERT_EQ(known_.size(), 61u);
  }

  Opened open(const std::string& folder, rt::Log& log) override {
    Opened o;
    auto store = rt::PrefStore::open(folder, log, &o.error);
    o.ok = store != nullptr;
    o.refused = o.error.find("start the version of the game that wrote it") != std::string::npos;
    if (!store) return o;
    const auto& report = store->openReport();
    switch (report.outcome) {
      case rt::PrefStore::OpenReport::Outcome::Opened:
        o.outcome = Outcome::Opened;
        break;
      case rt::PrefStore::OpenReport::Outcome::Created:
        o.outcome = Outcome::Created;
        break;
      case rt::PrefStore::OpenReport::Outcome::Salvaged:
        o.outcome = Outcome::Salvaged;
        break;
      case rt::PrefStore::OpenReport::Outcome::MovedAside:
        o.outcome = Outcome::MovedAside;
        break;
      case rt::PrefStore::OpenReport::Outcome::Migrated:
        o.outcome = Outcome::Migrated;
        break;
    }
    o.valuesKept = report.valuesKept;
    o.movedTo = report.movedTo;
    o.rows = rowsOf(*store);
    return o;
  }

 private:
  static std::set<std::string> rowsOf(const rt::PrefStore& store) {
    std::set<std::string> rows;
    for (const auto& e : store.dump()) rows.insert(e.key + "|" + e.kind + "|" + e.value);
    return rows;
  }
};

class Services : public Database {
 public:
  std::string fileName() const override { return rt::LocalGameServices::kFileName; }
  std::string touchSql() const override { return "UPDATE scores SET score = score"; }
  int formatVersion() const override {
    return rt::LocalGameServices::databaseLayout().formatVersion;
  }
  size_t firstTableRows() const override { return 40; }

  void write(const std::string& folder) override {
    rt::World world;
    world.log().setEchoToStderr(false);
    {
      rt::LocalGameServices services(world, folder + "/" + fileName());
      ASSERT_TRUE(services.isPersistent());
      for (int i = 0; i < 40; ++i)
        services.reportScore("leaderboard_" + std::to_string(100 + i), 1000 + 37 * i);
      for (int i = 0; i < 10; ++i)
        services.unlockAchievement("level_" + std::to_string(10 * (i + 1)));
    }
    rt::Log log;
    log.setEchoToStderr(false);
    std::string error;
    auto db = rt::ProfileDatabase::open(folder + "/" + fileName(),
                                        rt::LocalGameServices::databaseLayout(), log, &error);
    ASSERT_TRUE(db) << error;
    known_ = rowsOf(db->handle());
    ASSERT_EQ(known_.size(), 50u);
  }

  Opened open(const std::string& folder, rt::Log& log) override {
    Opened o;
    auto db = rt::ProfileDatabase::open(folder + "/" + fileName(),
                                        rt::LocalGameServices::databaseLayout(), log, &o.error,
                                        &o.refused);
    o.ok = db != nullptr;
    if (!db) return o;
    o.outcome = db->outcome();
    o.movedTo = db->movedTo();
    o.rows = rowsOf(db->handle());
    o.valuesKept = db->outcome() == Outcome::Opened ? o.rows.size() : db->valuesKept();
    return o;
  }

 private:
  static std::set<std::string> rowsOf(sqlite3* db) {
    std::set<std::string> rows;
    for (const char* sql : {"SELECT 'score', board, score, updated_at FROM scores",
                            "SELECT 'achievement', id, unlocked_at, seq FROM achievements"}) {
      sqlite3_stmt* stmt = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
      while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < 4; ++c)
          row += std::string(c ? "|" : "") +
                 reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        rows.insert(row);
      }
      sqlite3_finalize(stmt);
    }
    return rows;
  }
};

// ---------------------------------------------------------------------------------------
// The cases

// The rows' first page: each database's first table has its root on page 2, and the
// known rows fill it and more, so it is an interior page over the leaves or a full leaf.
constexpr size_t kRowsPage = 2;

struct File {
  std::string path;
  const Database* database;

  size_t pageStart(size_t page) const { return (page - 1) * kPageSize; }
  void edit(const std::function<void(std::string&)>& change) const {
    std::string bytes = readFile(path);
    ASSERT_GT(bytes.size(), kRowsPage * kPageSize);
    change(bytes);
    writeFile(path, bytes);
  }
  static unsigned get16(const std::string& b, size_t at) {
    return unsigned(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]);
  }
  static void put16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
  }
  // Offset of the cell pointer array of the rows' page, and its cell count.
  static size_t pointers(const std::string& b) {
    size_t page = (kRowsPage - 1) * kPageSize;
    bool interior = b[page] == 2 || b[page] == 5;
    return page + (interior ? 12 : 8);
  }
  static unsigned cellCount(const std::string& b) {
    return get16(b, (kRowsPage - 1) * kPageSize + 3);
  }
};

enum class Expect { Opened, Created, Salvaged, MovedAside, Migrated, Refused };
enum class Kept { All, AllButOne, OtherTables, None };

struct Case {
  const char* name;  // the test's name
  std::function<void(const File&)> damage;
  Expect expect;
  Kept kept;
  const char* movedAs;  // the tag of the moved file's name, or null
};

const Case kCases[] = {
    {"intact", [](const File&) {}, Expect::Opened, Kept::All, nullptr},
    {"intactWithTheLogOfAKilledSession",
     [](const File& f) { runSqlAndDie(f.path, f.database->touchSql()); }, Expect::Opened, Kept::All,
     nullptr},
    // Damage SQLite's own checks find: the rows go into a fresh file.
    {"pageTypeByteFlipped",
     [](const File& f) { f.edit([&](std::string& b) { b[f.pageStart(kRowsPage)] ^= 0x01; }); },
     Expect::Salvaged, Kept::All, "damaged"},
    {"cellCountOneTooHigh",
     [](const File& f) {
       f.edit([&](std::string& b) {
         File::put16(b, f.pageStart(kRowsPage) + 3, File::cellCount(b) + 1);
       });
     },
     Expect::Salvaged, Kept::All, "damaged"},
    {"cellPointerOutOfItsPage",
     [](const File& f) {
       f.edit([&](std::string& b) {
         ASSERT_EQ(b[f.pageStart(kRowsPage)], 10) << "a leaf, so the cell is a row";
         File::put16(b, File::pointers(b) + 2, 0xfff0);
       });
     },
     Expect::Salvaged, Kept::AllButOne, "damaged"},
    {"keysOutOfOrder",
     [](const File& f) {
       f.edit([&](std::string& b) {
         size_t p = File::pointers(b);
         unsigned first = File::get16(b, p), second = File::get16(b, p + 2);
         File::put16(b, p, second);
         File::put16(b, p + 2, first);
       });
     },
     Expect::Salvaged, Kept::All, "damaged"},
    {"aKeysTypeByteTurnedToBlob",  // SQLite's check passes; no lookup finds the key
     [](const File& f) {
       f.edit([&](std::string& b) {
         ASSERT_EQ(b[f.pageStart(kRowsPage)], 10) << "a leaf, so the cell is a row";
         // A short cell: its payload size, the record's header size, the key's type.
         size_t type = f.pageStart(kRowsPage) + File::get16(b, File::pointers(b)) + 2;
         ASSERT_EQ(uint8_t(b[type]) % 2, 1) << "a text key";
         b[type] ^= 1;  // a blob of the same bytes
       });
     },
     Expect::Salvaged, Kept::All, "damaged"},
    {"wholePageOfRowsGarbled",
     [](const File& f) {
       f.edit([&](std::string& b) {
         ASSERT_EQ(b[f.pageStart(kRowsPage)], 10) << "a leaf: all the rows are on it";
         b.replace(f.pageStart(kRowsPage), kPageSize, randomBytes(kPageSize, 3));
       });
     },
     Expect::Salvaged, Kept::OtherTables, "damaged"},
    {"definitionOneLetterOffStillParses",
     [](const File& f) {
       f.edit([](std::string& b) { b.replace(b.find("TEXT PRIMARY KEY"), 4, "TEXU"); });
     },
     Expect::Salvaged, Kept::All, "damaged"},
    {"definitionOneLetterOffDoesNotParse",
     [](const File& f) {
       f.edit([](std::string& b) { b.replace(b.find("CREATE TABLE"), 12, "CREATE TABLx"); });
     },
     Expect::Salvaged, Kept::All, "damaged"},
    {"headerForbidsWriting", [](const File& f) { f.edit([](std::string& b) { b[18] = 3; }); },
     Expect::Salvaged, Kept::All, "damaged"},
    {"headerForbidsReading", [](const File& f) { f.edit([](std::string& b) { b[19] = 3; }); },
     Expect::Salvaged, Kept::All, "damaged"},
    {"applicationIdOneBitOff", [](const File& f) { f.edit([](std::string& b) { b[71] ^= 0x10; }); },
     Expect::Salvaged, Kept::All, "damaged"},
    {"sqliteMagicOneBitOff", [](const File& f) { f.edit([](std::string& b) { b[3] ^= 0x01; }); },
     Expect::Salvaged, Kept::All, "damaged"},
    // Files that are not this game's: moved aside untouched.
    {"randomBytes", [](const File& f) { writeFile(f.path, randomBytes(8192, 7)); },
     Expect::MovedAside, Kept::None, "foreign"},
    {"aTextFile",
     [](const File& f) { writeFile(f.path, "level=12\ncoin=400\nthis is not a database\n"); },
     Expect::MovedAside, Kept::None, "foreign"},
    {"sqliteHeaderOverGarbage",
     [](const File& f) {
       writeFile(f.path, std::string("SQLite format 3\0", 16) + randomBytes(4080, 9));
     },
     Expect::MovedAside, Kept::None, "foreign"},
    {"aFileCutShortInItsHeader",
     [](const File& f) { writeFile(f.path, readFile(f.path).substr(0, 40)); },
     Expect::MovedAside, Kept::None, "foreign"},
    {"anotherApplicationsId", [](const File& f) { runSql(f.path, "PRAGMA application_id = 42"); },
     Expect::MovedAside, Kept::None, "foreign"},
    {"anotherProgramsDatabase",
     [](const File& f) {
       fs::remove(f.path);
       runSql(f.path, "CREATE TABLE prefs(key, kind, value); INSERT INTO prefs VALUES(1, 2, 3)");
     },
     Expect::MovedAside, Kept::None, "foreign"},
    // An older format no version of the game migrates (a version damaged down to 0; the
    // migration of real older formats has its own tests).
    {"anOlderFormatWithNoMigration",
     [](const File& f) { runSql(f.path, "PRAGMA user_version = 0"); }, Expect::MovedAside,
     Kept::None, "older"},
    // Files of another version of the game: refused, and left exactly as they are.
    {"aNewerFormat",
     [](const File& f) {
       runSql(f.path, "PRAGMA user_version = " + std::to_string(f.database->formatVersion() + 1));
     },
     Expect::Refused, Kept::None, nullptr},
    {"aNewerFormatInTheLogOfAKilledSession",
     [](const File& f) {
       runSqlAndDie(f.path,
                    "PRAGMA user_version = " + std::to_string(f.database->formatVersion() + 1));
     },
     Expect::Refused, Kept::None, nullptr},
    {"anUnknownLayout",
     [](const File& f) { runSql(f.path, "CREATE TABLE replays(id TEXT PRIMARY KEY, data BLOB)"); },
     Expect::Refused, Kept::None, nullptr},
    // Nothing to keep: a fresh file in its place.
    {"anEmptyFile", [](const File& f) { writeFile(f.path, ""); }, Expect::Created, Kept::None,
     nullptr},
    {"anEmptyDatabase",
     [](const File& f) {
       fs::remove(f.path);
       runSql(f.path, "CREATE TABLE t(x); DROP TABLE t");  // a header, and no tables
     },
     Expect::Created, Kept::None, nullptr},
};

struct Param {
  const char* database;
  const Case* c;
};
void PrintTo(const Param& p, std::ostream* out) { *out << p.database << " " << p.c->name; }

class ProfileFile : public ::testing::TestWithParam<Param> {
 protected:
  ProfileFile() {
    log.setCapture(true);
    log.setEchoToStderr(false);
    if (std::string(GetParam().database) == "prefs")
      database = std::make_unique<Prefs>();
    else
      database = std::make_unique<Services>();
  }
  std::string path() const { return folder / database->fileName(); }

  test::TempFolder folder;
  rt::Log log;
  std::unique_ptr<Database> database;
};

TEST_P(ProfileFile, IsOpenedSalvagedMovedAsideOrRefusedAsItsKindSays) {
  const Case& c = *GetParam().c;
  database->write(folder.path());
  if (HasFatalFailure()) return;
  c.damage(File{path(), database.get()});
  if (HasFatalFailure()) return;
  const auto before = snapshot(folder.path());
  const std::string bytes = readFile(path());
  const bool hadLog = fs::exists(path() + "-wal");

  Opened o = database->open(folder.path(), log);

  if (c.expect == Expect::Refused) {
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.refused) << o.error;
    EXPECT_NE(o.error.find("'" + path() + "'"), std::string::npos) << o.error;
    EXPECT_EQ(o.error.find('\n'), std::string::npos);
    // Nothing rewritten, nothing made beside it (no -wal, no -shm, no copy).
    EXPECT_EQ(snapshot(folder.path()), before);
    return;
  }
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(int(o.outcome), int(c.expect)) << "0 opened, 1 created, 2 salvaged, 3 moved aside";

  // Only values that were in the file come back, as many as the damage left.
  for (const std::string& row : o.rows) EXPECT_TRUE(database->known().count(row)) << row;
  const size_t all = database->known().size();
  size_t expected = c.kept == Kept::All           ? all
                    : c.kept == Kept::AllButOne   ? all - 1
                    : c.kept == Kept::OtherTables ? all - database->firstTableRows()
                                                  : 0;
  EXPECT_EQ(o.rows.size(), expected);
  EXPECT_EQ(o.valuesKept, expected);

  if (c.movedAs) {
    std::string prefix = path() + "." + c.movedAs + "-";
    EXPECT_EQ(o.movedTo.rfind(prefix, 0), 0u) << o.movedTo;
    EXPECT_EQ(readFile(o.movedTo), bytes) << "the file is kept as it was";
    EXPECT_EQ(fs::exists(o.movedTo + "-wal"), hadLog) << "its log goes with it";
    // One warning, naming the file, the new name and, for a salvage, the values kept.
    ASSERT_EQ(log.captured().size(), 1u);
    const std::string& line = log.captured().front();
    EXPECT_NE(line.find("'" + path() + "'"), std::string::npos) << line;
    EXPECT_NE(line.find("'" + o.movedTo + "'"), std::string::npos) << line;
    if (c.expect == Expect::Salvaged) {
      EXPECT_NE(line.find("kept " + std::to_string(expected) + " value(s)"), std::string::npos)
          << line;
    }
  } else {
    EXPECT_TRUE(o.movedTo.empty()) << o.movedTo;
    EXPECT_TRUE(log.captured().empty()) << log.captured().front();
  }
  for (const auto& [name, content] : snapshot(folder.path()))
    EXPECT_EQ(name.find(".new"), std::string::npos) << "the salvage left " << name;

  // What the open left is sound: the next open finds it whole, with the same rows.
  log.clearCaptured();
  Opened again = database->open(folder.path(), log);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(int(again.outcome), int(Outcome::Opened));
  EXPECT_EQ(again.rows, o.rows);
  EXPECT_TRUE(log.captured().empty());
}

std::vector<Param> allParams() {
  std::vector<Param> params;
  for (const char* database : {"prefs", "services"}) {
    for (const Case& c : kCases) params.push_back({database, &c});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Both, ProfileFile, ::testing::ValuesIn(allParams()),
                         [](const ::testing::TestParamInfo<Param>& param) {
                           return std::string(param.param.database) + "_" + param.param.c->name;
                         });

}  // namespace
