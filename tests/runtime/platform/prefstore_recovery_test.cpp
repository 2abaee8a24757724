// What the preference store keeps through kills, damaged files, full disks and bad folders.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "runtime/platform/ProfileDatabase.h"
#include "tests/runtime/platform/faulty_vfs.h"
#include "tests/support/files.h"
#include "tests/support/prefstore_fixture.h"

namespace fs = std::filesystem;

namespace {

using ::test::readFile;
using ::test::writeFile;

using test::PrefStoreFixture;

// Files in `folder` whose names start with "prefs.db.<tag>-" (any tag when empty).
std::vector<std::string> movedCopies(const std::string& folder, const std::string& tag = "") {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    bool moved = tag.empty()
                     ? name.rfind("prefs.db.", 0) == 0 && name.find('-') != std::string::npos
                     : name.rfind("prefs.db." + tag + "-", 0) == 0;
    if (moved) names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body` in a child process and returns its wait status.
int inChild(const std::function<void()>& body) {
  // fork copies unflushed stdio buffers, and the child could then print the same text a second
  // time.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    body();
    // Ends the child here, without exit handlers and without returning into the test framework
    // that the parent is still running.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// ---------------------------------------------------------------------------------------

class PrefStoreKill : public PrefStoreFixture {};

TEST_F(PrefStoreKill, AKilledProcessKeepsEveryCommittedFrame) {
  // The store is opened inside the child because an SQLite connection must not be carried across a
  // fork.
  int status = inChild([&] {
    rt::Log childLog;
    auto store = rt::PrefStore::open(folder.path(), childLog, nullptr);
    if (!store) _exit(3);
    // Frame 1.
    store->setInt("coin", 10);
    store->setString("currentBall", "ball1");
    store->setFloat("chestFill", 20.0f);
    store->commit();
    // Frame 2 overwrites part of frame 1.
    store->setInt("coin", 35);
    store->setInt("level", 2);
    store->commit();
    // Frame 3 never reaches its end.
    store->setInt("coin", 999);
    store->setString("ball5", "isAvailable");
    // SIGKILL cannot be caught, so no destructor runs. An ordinary close would write the pending
    // frame 3 and defeat the test.
    raise(SIGKILL);
    _exit(4);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  // The writes live only in the log the dead process left behind.
  ASSERT_TRUE(fs::exists(dbPath() + "-wal"));

  auto store = open();
  ASSERT_TRUE(store);
  // coin went 10, 35, 999; the last value was not committed, so 35 remains. currentBall and
  // chestFill come from frame 1, which frame 2 did not touch.
  EXPECT_EQ(store->getInt("coin"), 35);
  EXPECT_EQ(store->getInt("level"), 2);
  EXPECT_EQ(store->getString("currentBall"), "ball1");
  EXPECT_EQ(store->getFloat("chestFill"), 20.0f);
  // Only the unfinished frame is lost.
  EXPECT_FALSE(store->hasKey("ball5"));
  EXPECT_TRUE(log.captured().empty());
}

// ---------------------------------------------------------------------------------------

// Damaged, foreign and other versions' files in general are in profile_database_test.cpp;
// these are the store's own words and names for them.
class PrefStoreDamage : public PrefStoreFixture {};

// A profile written by a newer game is the player's progress, not damage: it is refused
// and left exactly where it is; an older format no game migrates (format 0, which only
// damage writes) is moved aside.
TEST_F(PrefStoreDamage, ANewerFormatIsRefusedAndAnUnknownOlderOneMovedAside) {
  auto stampVersion = [&](int version) {
    {
      auto store = open();
      ASSERT_TRUE(store);
      store->setInt("level", 57);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    std::string sql = "PRAGMA user_version = " + std::to_string(version);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };

  stampVersion(3);
  std::string original = readFile(dbPath());
  std::string error;
  auto store = rt::PrefStore::open(folder.path(), log, &error);
  EXPECT_FALSE(store);
  EXPECT_NE(error.find("the profile database '" + dbPath() +
                       "' was written by a newer version of the game (format 3; this version"
                       " reads format 2); start the version of the game that wrote it, or"
                       " choose another profile with --profile"),
            std::string::npos)
      << error;
  EXPECT_TRUE(movedCopies(folder.path()).empty());
  EXPECT_EQ(readFile(dbPath()), original);

  fs::remove(dbPath());
  stampVersion(0);
  original = readFile(dbPath());
  store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->openReport().outcome, rt::PrefStore::OpenReport::Outcome::MovedAside);
  EXPECT_TRUE(store->dump().empty());
  ASSERT_EQ(movedCopies(folder.path(), "older").size(), 1u);
  EXPECT_EQ(store->openReport().movedTo, movedCopies(folder.path(), "older").front());
  EXPECT_EQ(readFile(store->openReport().movedTo), original);
  EXPECT_TRUE(log.contains("has the older format 0; moved it to '" + store->openReport().movedTo +
                           "' untouched and started a fresh one"));
}

TEST_F(PrefStoreDamage, TheLogAndIndexFilesMoveWithTheFile) {
  writeFile(dbPath(), "not a database");
  writeFile(dbPath() + "-wal", "old log");
  writeFile(dbPath() + "-shm", "old index");
  auto store = open();
  ASSERT_TRUE(store);
  const std::string& copy = store->openReport().movedTo;
  EXPECT_EQ(readFile(copy), "not a database");
  EXPECT_EQ(readFile(copy + "-wal"), "old log");
  EXPECT_EQ(readFile(copy + "-shm"), "old index");
  EXPECT_TRUE(log.contains("is not an SQLite database; moved it to '" + copy + "'"));
}

TEST_F(PrefStoreDamage, RowsEditedByHandIntoAnUnknownKindAreSkippedWithOneWarning) {
  {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("level", 12);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES('coin', 'int', 'many', 0);"
                         "INSERT INTO prefs VALUES('big', 'int', 4294967296, 0);"
                         "UPDATE prefs SET kind = 'string' WHERE key = 'level';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->dump().empty());
  ASSERT_EQ(log.captured().size(), 1u);
  EXPECT_TRUE(log.contains("ignored 3 preference(s)"));
  EXPECT_TRUE(movedCopies(folder.path()).empty()) << "a readable file is kept in place";
  // The game's next write replaces such a row.
  store->setInt("coin", 4);
  store.reset();
  EXPECT_EQ(open()->getInt("coin"), 4);
}

TEST_F(PrefStoreDamage, TwoFilesMovedInOneSecondGetTheirOwnNames) {
  writeFile(dbPath(), "first");
  ASSERT_TRUE(open());
  writeFile(dbPath(), "second");
  ASSERT_TRUE(open());
  auto copies = movedCopies(folder.path(), "foreign");
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents = {readFile(copies[0]), readFile(copies[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

// ---------------------------------------------------------------------------------------

class PrefStoreSalvage : public PrefStoreFixture {
 protected:
  // Renames the key `from` to `to` (as long) in the file's bytes: the file then holds two
  // rows for `to`, out of key order, as damage leaves them. (In a file of the current
  // format the renamed row's own check then fails, and the row whose check holds is kept;
  // the merge rules below are for rows that both look sound, as in a format-1 file.)
  void renameKey(const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = readFile(dbPath());
    size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(bytes.find(from, at + 1), std::string::npos) << from << " is in the file twice";
    bytes.replace(at, from.size(), to);
    writeFile(dbPath(), bytes);
  }

  std::unique_ptr<rt::PrefStore> reopen(rt::PrefStore::MergeRule rule = {}) {
    std::string error;
    auto store = rt::PrefStore::open(folder.path(), log, &error, std::move(rule));
    EXPECT_TRUE(store) << error;
    if (store) {
      EXPECT_EQ(store->openReport().outcome, rt::PrefStore::OpenReport::Outcome::Salvaged);
    }
    return store;
  }
};

// A stale row out of key order was read first and hid the newer one: level 5 came back
// as 1 in every later session. The full check finds it, and the larger int is kept.
TEST_F(PrefStoreSalvage, ARowOutOfKeyOrderNoLongerHidesTheNewerLevel) {
  {
    auto store = open();
    store->setInt("levek", 1);  // sorts just before "level"
    store->setInt("level", 5);
  }
  renameKey("levek", "level");
  auto store = reopen();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("level"), 5);
  EXPECT_EQ(store->openReport().valuesKept, 1u);
  EXPECT_TRUE(log.contains("row not in PRIMARY KEY order")) << log.captured().front();
}

struct TwoRows {
  const char* key;      // the key both rows end up with
  const char* renamed;  // the second row's key before the damage (sorts after `key`)
  std::function<void(rt::PrefStore&, const std::string&)> writeFirst, writeSecond;
  const char* kept;  // "kind value" after the salvage with the default rule
};

TEST_F(PrefStoreSalvage, TwoRowsOfOneKeyKeepTheLargerIntOrElseTheFirstRead) {
  auto setInt = [](int v) {
    return [v](rt::PrefStore& s, const std::string& k) { s.setInt(k, v); };
  };
  auto setString = [](const char* v) {
    return [v](rt::PrefStore& s, const std::string& k) { s.setString(k, v); };
  };
  auto setFloat = [](float v) {
    return [v](rt::PrefStore& s, const std::string& k) { s.setFloat(k, v); };
  };
  const TwoRows cases[] = {
      {"coinA", "coinB", setInt(40), setInt(900), "int 900"},
      {"scoreA", "scoreB", setInt(900), setInt(40), "int 900"},
      {"negA", "negB", setInt(-5), setInt(-7), "int -5"},
      {"nameA", "nameB", setString("first"), setString("second"), "string first"},
      {"fillA", "fillB", setFloat(60.0f), setFloat(80.0f), "float 60"},
      {"mixA", "mixB", setFloat(1.5f), setInt(7), "float 1.5"},
  };
  {
    auto store = open();
    for (const auto& c : cases) {
      c.writeFirst(*store, c.key);
      c.writeSecond(*store, c.renamed);
    }
  }
  rewriteAsFormat1();
  for (const auto& c : cases) renameKey(c.renamed, c.key);
  auto store = reopen();
  ASSERT_TRUE(store);
  std::map<std::string, std::string> kept;
  for (const auto& e : store->dump()) kept[e.key] = e.kind + " " + e.value;
  EXPECT_EQ(kept.size(), std::size(cases));
  for (const auto& c : cases) EXPECT_EQ(kept[c.key], c.kept) << c.key;
}

TEST_F(PrefStoreSalvage, TheGamesRuleChoosesBetweenTheRowsInTheOrderRead) {
  {
    auto store = open();
    store->setString("ballA", "");
    store->setString("ballB", "isAvailable");
    store->setInt("coinA", 40);
    store->setInt("coinB", 900);
  }
  rewriteAsFormat1();
  renameKey("ballB", "ballA");
  renameKey("coinB", "coinA");
  std::vector<std::string> asked;
  auto store = reopen([&](const rt::PrefStore::Entry& first,
                          const rt::PrefStore::Entry& second) -> const rt::PrefStore::Entry& {
    asked.push_back(first.key + ":" + first.value + "," + second.value);
    return first.key == "ballA" && second.value == "isAvailable" ? second : first;
  });
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getString("ballA"), "isAvailable");
  EXPECT_EQ(store->getInt("coinA"), 40) << "the rule replaces the default for ints too";
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "ballA:,isAvailable") << "first the row that comes first in the file";
}

// A table of several pages whose root lost a child: that leaf is found on its own.
TEST_F(PrefStoreSalvage, PagesCutOffFromTheirTreeAreStillRead) {
  {
    auto store = open();
    for (int i = 0; i < 400; ++i)
      store->setString("key" + std::to_string(1000 + i), "a value long enough to fill pages");
  }
  std::string bytes = readFile(dbPath());
  const size_t root = 4096;  // page 2
  ASSERT_EQ(bytes[root], 2) << "an interior page over the leaves";
  unsigned cellsInRoot = unsigned(uint8_t(bytes[root + 3])) << 8 | uint8_t(bytes[root + 4]);
  // The right-most child pointer, in the root's header.
  for (int i = 8; i < 12; ++i) bytes[root + i] = 0;
  writeFile(dbPath(), bytes);
  auto store = reopen();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->dump().size(), 400u) << cellsInRoot << " rows in the root, the rest in leaves";
  EXPECT_EQ(store->getString("key1399"), "a value long enough to fill pages");
}

TEST_F(PrefStoreSalvage, ASalvageThatCannotWriteItsFileLeavesTheDamagedFileAsItWas) {
  {
    auto store = open();
    store->setInt("levek", 1);
    store->setInt("level", 5);
  }
  renameKey("levek", "level");
  const std::string damaged = readFile(dbPath());
  {
    test::FaultyVfs disk;
    disk.failWrites(SQLITE_FULL);
    std::string error;
    EXPECT_FALSE(rt::PrefStore::open(folder.path(), log, &error));
    EXPECT_NE(error.find("cannot build a fresh profile database at '" + dbPath() + ".new'"),
              std::string::npos)
        << error;
  }
  EXPECT_EQ(readFile(dbPath()), damaged);
  EXPECT_TRUE(movedCopies(folder.path()).empty());
  EXPECT_FALSE(fs::exists(dbPath() + ".new"));
  // With the disk back, the next start salvages it.
  auto store = reopen();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("level"), 5);
}

// A kill between moving the damaged files aside and putting the salvaged file in place
// leaves no database, the salvaged file complete, and maybe the damaged file's log.
TEST_F(PrefStoreSalvage, AnInterruptedSalvageIsFinishedAtTheNextOpen) {
  {
    auto store = open();
    store->setInt("level", 12);
  }
  fs::rename(dbPath(), dbPath() + ".new");
  writeFile(dbPath() + "-wal", "the damaged file's log");
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("level"), 12);
  EXPECT_EQ(store->openReport().outcome, rt::PrefStore::OpenReport::Outcome::Opened);
  EXPECT_TRUE(log.contains("put the copy in place"));
  auto moved = movedCopies(folder.path(), "damaged");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(readFile(moved.front()), "the damaged file's log");
  EXPECT_TRUE(moved.front().ends_with("-wal"));
}

// ---------------------------------------------------------------------------------------

class PrefStoreFolders : public PrefStoreFixture {
 protected:
  // Permission bits do not stop root: such a check runs as "nobody" in a child process.
  // The child exits 0 when `check` holds.
  void expectAsUnprivileged(const std::function<bool()>& check) {
    if (geteuid() != 0) {
      EXPECT_TRUE(check());
      return;
    }
    // The unprivileged child needs search permission on this folder to reach the paths below it.
    chmod(folder.path().c_str(), 0755);
    int status = inChild([&] {
      // The group goes first: once the user id is dropped, the process may no longer change its
      // group.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(5);
      _exit(check() ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: check failed, 5: could not drop privileges";
  }

  // Opens `path`; true when that gives no store and one line that starts with `problem`
  // and the name `named` in quotes (`named` may go on past the closing quote).
  static bool refused(const std::string& path, const std::string& problem,
                      const std::string& named) {
    rt::Log quiet;
    quiet.setEchoToStderr(false);
    std::string error;
    auto store = rt::PrefStore::open(path, quiet, &error);
    // The closing quote is not part of the match, so `named` can carry more of the message:
    // "/prefs.db' is read-only" at its end checks the text after the path too.
    bool asExpected = !store && error.rfind(problem + " '" + named, 0) == 0 &&
                      error.find('\n') == std::string::npos;
    if (!asExpected) {
      // A test failure recorded in the forked child would not reach the parent, so the reason goes
      // to stderr, which is unbuffered and survives _exit.
      fprintf(stderr, "open(%s) gave %s\n", path.c_str(), store ? "a store" : error.c_str());
    }
    return asExpected;
  }
};

TEST_F(PrefStoreFolders, AFolderThatCannotBeCreatedIsNamedInTheError) {
  writeFile(folder / "file", "in the way");
  std::string profile = folder / "file/profile";
  EXPECT_TRUE(refused(profile, "cannot create the profile folder", profile));
  // Here the profile path itself is an ordinary file; the case above has one as a parent of the
  // path.
  EXPECT_TRUE(refused(folder / "file", "cannot create the profile folder", folder / "file"));
}

TEST_F(PrefStoreFolders, AMissingFolderIsCreated) {
  std::string error;
  auto store = rt::PrefStore::open(folder / "a/b/ringrise", log, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->path(), folder / "a/b/ringrise/prefs.db");
  EXPECT_TRUE(fs::exists(store->path()));
}

TEST_F(PrefStoreFolders, AReadOnlyFolderIsRefusedNamingIt) {
  std::string profile = folder / "profile";
  fs::create_directory(profile);
  // 0555 still lets others list and enter the folder, but not create files in it.
  chmod(profile.c_str(), 0555);
  expectAsUnprivileged(
      [&] { return refused(profile, "cannot write to the profile folder", profile); });
}

TEST_F(PrefStoreFolders, AReadOnlyDatabaseIsRefusedNamingIt) {
  std::string profile = folder / "profile";
  {
    rt::Log quiet;
    auto store = rt::PrefStore::open(profile, quiet, nullptr);
    ASSERT_TRUE(store);
    store->setInt("level", 9);
  }
  // The folder is opened to everyone so that the file's own mode is what causes the refusal.
  chmod(profile.c_str(), 0777);
  chmod((profile + "/prefs.db").c_str(), 0444);
  expectAsUnprivileged([&] {
    return refused(profile, "the profile database", profile + "/prefs.db' is read-only");
  });
}

// An interrupted salvage whose copy cannot be put in place (the folder became read-only)
// is named, and nothing is made afresh over it: the copy, and the progress in it, waits
// for the next start.
TEST_F(PrefStoreFolders, AnInterruptedSalvageThatCannotFinishIsNamedAndTheCopyKept) {
  std::string profile = folder / "profile";
  {
    rt::Log quiet;
    auto store = rt::PrefStore::open(profile, quiet, nullptr);
    ASSERT_TRUE(store);
    store->setInt("level", 12);
  }
  const std::string db = profile + "/prefs.db";
  fs::rename(db, db + ".new");
  chmod(profile.c_str(), 0555);
  expectAsUnprivileged([&] {
    rt::Log quiet;
    quiet.setEchoToStderr(false);
    std::string error;
    auto opened = rt::ProfileDatabase::open(db, rt::PrefStore::databaseLayout(), quiet, &error);
    bool asExpected = !opened && error.find("'" + db + ".new' cannot be put in place") !=
                                     std::string::npos;
    if (!asExpected) fprintf(stderr, "open gave %s\n", opened ? "a database" : error.c_str());
    return asExpected;
  });
  chmod(profile.c_str(), 0755);
  EXPECT_FALSE(fs::exists(db));
  EXPECT_TRUE(fs::exists(db + ".new"));
  auto store = rt::PrefStore::open(profile, log, nullptr);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("level"), 12);
  EXPECT_TRUE(log.contains("put the copy in place"));
}

TEST_F(PrefStoreFolders, ASecondStoreOnTheSameProfileIsRefused) {
  auto first = open();
  ASSERT_TRUE(first);
  std::string error;
  auto second = rt::PrefStore::open(folder.path(), log, &error);
  EXPECT_FALSE(second);
  EXPECT_NE(error.find("'" + folder.path() + "' is in use by another running copy"),
            std::string::npos)
      << error;
  EXPECT_TRUE(movedCopies(folder.path()).empty());
  // The first store goes on working.
  first->setInt("coin", 3);
  first->commit();
  EXPECT_EQ(first->pendingCount(), 0u);
}

struct EnvCase {
  const char* xdgDataHome;  // null: unset
  const char* home;
  const char* expected;
};

TEST(DefaultProfileFolder, FollowsXdgDataHomeAndFallsBackToHome) {
  const EnvCase cases[] = {
      {"/data/me", "/home/me", "/data/me/ringrise"},
      {nullptr, "/home/me", "/home/me/.local/share/ringrise"},
      {"", "/home/me", "/home/me/.local/share/ringrise"},
      {"relative/dir", "/home/me", "/home/me/.local/share/ringrise"},
  };
  std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  // Tells an unset variable from an empty one, which the saved string alone cannot do.
  bool hadXdg = getenv("XDG_DATA_HOME") != nullptr;
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  for (const auto& c : cases) {
    if (c.xdgDataHome) {
      setenv("XDG_DATA_HOME", c.xdgDataHome, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    setenv("HOME", c.home, 1);
    // EXPECT rather than ASSERT, since an early return would skip the restoring below and leave
    // the changed environment to later tests.
    EXPECT_EQ(rt::defaultProfileFolder(), c.expected)
        << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
  }
  // Without HOME the account's home folder is used.
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  std::string fromAccount = rt::defaultProfileFolder();
  EXPECT_TRUE(fromAccount.empty() || fromAccount.ends_with("/.local/share/ringrise"))
      << fromAccount;
  setenv("HOME", savedHome.c_str(), 1);
  if (hadXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

// ---------------------------------------------------------------------------------------

class PrefStoreDiskFaults : public PrefStoreFixture {
 protected:
  // Built with the fixture, so it is in place before a test body opens its store, and it outlives
  // the stores local to that body.
  test::FaultyVfs disk;
};

TEST_F(PrefStoreDiskFaults, AFailedCommitKeepsItsWritesAndRetriesThem) {
  for (int fault : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    SCOPED_TRACE(sqlite3_errstr(fault));
    fs::remove(dbPath());
    log.clearCaptured();
    {
      auto store = open();
      ASSERT_TRUE(store);
      store->setInt("coin", 1);
      store->commit();

      disk.failWrites(fault);
      store->setInt("coin", 2);
      store->setString("ball4", "isAvailable");
      store->commit();
      store->commit();
      store->setFloat("chestFill", 60.0f);
      store->commit();
      // The three failed commits leave coin, ball4 and chestFill waiting. The second had no new
      // writes but still counts as an attempt, and the log gets one line for the whole run of
      // failures.
      EXPECT_EQ(store->pendingCount(), 3u);
      EXPECT_EQ(store->getInt("coin"), 2);
      ASSERT_EQ(log.captured().size(), 1u);
      EXPECT_TRUE(log.contains("could not save progress"));
      EXPECT_TRUE(log.contains("will retry"));

      disk.heal();
      store->commit();
      EXPECT_EQ(store->pendingCount(), 0u);
      ASSERT_EQ(log.captured().size(), 2u);
      EXPECT_TRUE(log.contains("saved to '" + dbPath() + "' again after 3 failed attempt(s)"));
    }
    // The first store is closed by now, so these values come from the file and not from memory.
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("coin"), 2);
    EXPECT_EQ(store->getString("ball4"), "isAvailable");
    EXPECT_EQ(store->getFloat("chestFill"), 60.0f);
  }
}

// A power cut keeps only what was synced: after save() no write may be left unsynced.
TEST_F(PrefStoreDiskFaults, SaveLeavesNoWriteUnsynced) {
  auto store = open();
  ASSERT_TRUE(store);
  store->setInt("coin", 4);
  store->commit();
  EXPECT_FALSE(disk.unsyncedFiles().empty()) << "a commit alone is not expected to sync";
  store->setString("SPIN_NEXT_DAILY_REWARD_TIME", "5249212345678901234");
  store->save();
  EXPECT_EQ(disk.unsyncedFiles(), std::vector<std::string>{});

  // Frames committed earlier are synced by a save with nothing pending of its own, also
  // after the log was checkpointed into the database and reused.
  for (int frame = 0; frame < 1100; ++frame) {
    // Consecutive values differ, so no commit is empty. Each adds at least one page to the log,
    // and 1100 of them pass SQLite's default checkpoint threshold of 1000 pages.
    store->setInt("coin", frame);
    store->commit();
  }
  store->save();
  EXPECT_EQ(disk.unsyncedFiles(), std::vector<std::string>{});
}

TEST_F(PrefStoreDiskFaults, AFailedSyncIsRetriedAtTheNextSave) {
  auto store = open();
  ASSERT_TRUE(store);
  disk.failSyncs(SQLITE_IOERR_FSYNC);
  store->setString("Ad_TimeSpan_TIME", "1");
  store->save();
  // Nothing is pending any more, yet the sync is still owed; the repeated failure adds no second
  // line.
  store->save();
  ASSERT_EQ(log.captured().size(), 1u);
  EXPECT_TRUE(log.contains("could not sync progress"));
  disk.heal();
  store->save();
  EXPECT_EQ(log.captured().size(), 2u);
  EXPECT_TRUE(log.contains("synced to the disk ('" + dbPath() + "') again"));
}

TEST_F(PrefStoreDiskFaults, WritesThatCannotBeSavedAtCloseAreReported) {
  auto store = open();
  ASSERT_TRUE(store);
  disk.failWrites(SQLITE_FULL);
  store->setInt("coin", 5);
  // Closing makes the last attempt to write coin. A destructor returns no error, so the log is
  // where the loss shows.
  store.reset();
  disk.heal();
  EXPECT_TRUE(log.contains("could not save 1 change(s) of progress"));
}

}  // namespace
