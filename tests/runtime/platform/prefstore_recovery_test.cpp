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
#include <random>
#include <sstream>

#include "tests/runtime/platform/faulty_vfs.h"
#include "tests/runtime/platform/prefstore_fixture.h"

namespace fs = std::filesystem;

namespace {

using test::PrefStoreFixture;

// Puts a profile into a bad state, opens rt::PrefStore on it, and checks the surviving values, the
// messages and the files left in the folder. Small helpers at the top read and write raw bytes,
// find the copies moved aside and run code in a forked child. A store has to be closed before its
// file is edited or opened again, because a second open on a profile in use is refused; scopes and
// reset() calls take care of that. The captured log adds up over a test, so loops clear it between
// rounds to keep the expected counts right.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The fixed seed makes the bytes the same on every run, so a failing case can be repeated. The
// cast keeps the low eight bits of each number.
std::string randomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

// Files in `folder` whose names start with "prefs.db.damaged-".
std::vector<std::string> damagedCopies(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("prefs.db.damaged-", 0) == 0) names.push_back(entry.path().string());
  }
  // Directory order is unspecified. Sorting also puts a moved database before its own "-wal" and
  // "-shm" companions, which match the prefix too, so front() is the database when one set is
  // present.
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

class PrefStoreDamage : public PrefStoreFixture {
 protected:
  // Opens over whatever is in place, checks the one log line and the fresh, working store,
  // and returns the damaged copy's path.
  std::string openOverDamage(const std::string& expectedReason) {
    auto store = open();
    if (!store) return {};
    EXPECT_TRUE(store->dump().empty());
    // This counts all lines captured so far, so the caller must come here with an empty log.
    EXPECT_EQ(log.captured().size(), 1u);
    auto copies = damagedCopies(folder.path());
    EXPECT_FALSE(copies.empty());
    if (copies.empty() || log.captured().empty()) return {};
    const std::string& line = log.captured().front();
    EXPECT_NE(line.find(dbPath()), std::string::npos) << line;
    EXPECT_NE(line.find(expectedReason), std::string::npos) << line;
    EXPECT_NE(line.find("moved it to '" + copies.front() + "'"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);

    store->setInt("level", 1);
    // Closing writes the pending level and releases the profile; without it the open below would
    // be refused as a second user.
    store.reset();
    auto reopened = open();
    EXPECT_TRUE(reopened && reopened->getInt("level") == 1);
    EXPECT_EQ(log.captured().size(), 1u) << "the fresh store was moved aside again";
    return copies.front();
  }
};

struct DamagedContent {
  const char* name;
  std::string bytes;
  const char* reason;
};

TEST_F(PrefStoreDamage, ADamagedOrForeignFileIsMovedAsideAndTheStoreStartsEmpty) {
  // The explicit length of 16 keeps the NUL that ends SQLite's header string. With 4080 random
  // bytes it makes 4096, a full page that passes a look at the first bytes and fails on the rest.
  const DamagedContent cases[] = {
      {"random bytes", randomBytes(8192, 7), "is damaged"},
      {"a text file", "level=12\ncoin=400\nthis is not a database\n", "is damaged"},
      {"an SQLite header over garbage", std::string("SQLite format 3\0", 16) + randomBytes(4080, 9),
       "is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dbPath(), c.bytes);
    std::string copy = openOverDamage(c.reason);
    EXPECT_EQ(readFile(copy), c.bytes) << "the damaged file must be kept as it was";
    // A copy left from this case could sort first in the next one and be compared with the wrong
    // bytes.
    for (const auto& leftover : damagedCopies(folder.path())) fs::remove(leftover);
    fs::remove(dbPath());
    fs::remove(dbPath() + "-wal");
    log.clearCaptured();
  }
}

TEST_F(PrefStoreDamage, AnotherProgramsDatabaseIsMovedAsideUntouched) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    // The table and its columns carry the same names as the store's own, so those names alone must
    // not be enough to accept the file.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE prefs(key, kind, value); INSERT INTO prefs VALUES(1,2,3);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  // Taken after the close, when the file is complete. Switching the file to WAL mode before
  // recognising it would change its header and break the comparison below.
  std::string original = readFile(dbPath());
  std::string copy = openOverDamage("is not this game's database");
  EXPECT_EQ(readFile(copy), original);
}

// A profile written by a newer game is the player's progress, not damage: it is refused
// and left exactly where it is; only a version that no game wrote is moved aside.
TEST_F(PrefStoreDamage, ANewerFormatIsRefusedAndLeftInPlace) {
  // Makes a real store holding level 57, closes it, then overwrites its version number through
  // SQLite. An ASSERT in here leaves just the lambda, not the test.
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

  stampVersion(2);
  std::string original = readFile(dbPath());
  std::string error;
  auto store = rt::PrefStore::open(folder.path(), log, &error);
  EXPECT_FALSE(store);
  EXPECT_NE(error.find(dbPath()), std::string::npos) << error;
  EXPECT_NE(error.find("was written by a newer version of the game (format 2"), std::string::npos)
      << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_TRUE(damagedCopies(folder.path()).empty());
  EXPECT_EQ(readFile(dbPath()), original);

  // The version 2 file has to go first, or the open inside stampVersion would be refused as well.
  fs::remove(dbPath());
  stampVersion(0);
  // The helper expects exactly one captured line, so this also checks that the earlier refusal
  // reported through `error` and logged nothing.
  openOverDamage("has an unknown format version 0");
}

TEST_F(PrefStoreDamage, TheLogAndIndexFilesMoveWithTheDamagedFile) {
  writeFile(dbPath(), "not a database");
  writeFile(dbPath() + "-wal", "old log");
  writeFile(dbPath() + "-shm", "old index");
  std::string copy = openOverDamage("is damaged");
  // SQLite pairs a log with its database by name, so the companions must take the copy's new name
  // with their old suffixes.
  EXPECT_EQ(readFile(copy + "-wal"), "old log");
  EXPECT_EQ(readFile(copy + "-shm"), "old index");
}

TEST_F(PrefStoreDamage, AStoreWithAGarbledPageIsMovedAside) {
  {
    auto store = open();
    ASSERT_TRUE(store);
    for (int i = 1; i <= 36; ++i) store->setString("ball" + std::to_string(i), "isAvailable");
    store->setInt("level", 40);
  }
  // Page 1 is the header and the schema; page 2 holds the rows.
  std::string bytes = readFile(dbPath());
  ASSERT_GE(bytes.size(), 2 * 4096u);
  // Overwrites bytes 4096 to 8191 and leaves page 1 intact. The header and schema still look
  // right, so the damage shows only when the rest of the file is examined.
  bytes.replace(4096, 4096, randomBytes(4096, 3));
  writeFile(dbPath(), bytes);
  openOverDamage("is damaged");
}

TEST_F(PrefStoreDamage, RowsEditedByHandIntoAnUnknownKindAreSkippedWithOneWarning) {
  {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("level", 12);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
  // All three rows name a known kind but hold a value that does not fit it: text under int,
  // 4294967296 (2 to the 32nd) beyond a 32-bit int, and the integer 12 relabelled as string.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES('coin', 'int', 'many');"
                         "INSERT INTO prefs VALUES('big', 'int', 4294967296);"
                         "UPDATE prefs SET kind = 'string' WHERE key = 'level';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->dump().empty());
  ASSERT_EQ(log.captured().size(), 1u);
  EXPECT_TRUE(log.contains("ignored 3 preference(s)"));
  EXPECT_TRUE(damagedCopies(folder.path()).empty()) << "a readable file is kept in place";
  // The game's next write replaces such a row.
  store->setInt("coin", 4);
  store.reset();
  EXPECT_EQ(open()->getInt("coin"), 4);
}

TEST_F(PrefStoreDamage, TwoDamagedFilesInOneSecondGetTheirOwnNames) {
  writeFile(dbPath(), "first");
  // The temporary store closes at the end of this statement, so the file can be overwritten on the
  // next line.
  ASSERT_TRUE(open());
  writeFile(dbPath(), "second");
  ASSERT_TRUE(open());
  auto copies = damagedCopies(folder.path());
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::string> contents = {readFile(copies[0]), readFile(copies[1])};
  // The names need not sort in the order the files were moved, so the contents are compared as a
  // set.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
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

TEST_F(PrefStoreFolders, ASecondStoreOnTheSameProfileIsRefused) {
  auto first = open();
  ASSERT_TRUE(first);
  std::string error;
  auto second = rt::PrefStore::open(folder.path(), log, &error);
  EXPECT_FALSE(second);
  EXPECT_NE(error.find("'" + folder.path() + "' is in use by another running copy"),
            std::string::npos)
      << error;
  // A profile in use must not be taken for a damaged one and moved away from under the first
  // store.
  EXPECT_TRUE(damagedCopies(folder.path()).empty());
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
