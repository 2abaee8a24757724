// The executable on a profile it must not touch, one it must repair, and one it cannot
// write: the exit codes, the one line that says why, and what is left in the folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/prefstore_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using ::test::readFile;

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string out;  // standard output and error
};

// Runs the game with `args` (bounded: a run that never ends fails with 124). With a
// file size limit, no file can grow past it: a full disk, as far as the game can tell.
Result run(const std::string& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (fileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
      rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string command = "exec timeout 120 " + std::string(RINGRISE_EXE) + " " + args;
    execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    _exit(127);
  }
  close(pipeFds[1]);
  Result r;
  std::array<char, 4096> buffer{};
  ssize_t n;
  while ((n = read(pipeFds[0], buffer.data(), buffer.size())) > 0)
    r.out.append(buffer.data(), size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = readFile(entry.path().string());
  return files;
}

void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// A profile the game has played on: both databases and the settings file exist.
void makeProfile(const std::string& profile) {
  Result first = run("--headless --frames 30 --seed 3 --profile " + profile);
  ASSERT_EQ(first.code, 0) << first.out;
  ASSERT_TRUE(fs::exists(profile + "/prefs.db"));
  ASSERT_TRUE(fs::exists(profile + "/services.db"));
}

// The lines of a --dump-prefs listing ("key<TAB>kind<TAB>value"), without any others.
std::string dumpLines(const std::string& out) {
  std::istringstream in(out);
  std::string line, lines;
  while (std::getline(in, line))
    if (std::count(line.begin(), line.end(), '\t') == 2) lines += line + "\n";
  return lines;
}

struct Refused {
  const char* name;
  const char* file;
  const char* sql;
  const char* says;
};

TEST(ProfileRun, AProfileOfANewerGameIsRefusedWithExitTwoAndLeftByteForByte) {
  const Refused cases[] = {
      {"newer preferences", "prefs.db", "PRAGMA user_version = 3", "newer version of the game"},
      {"preferences in an unknown layout", "prefs.db", "CREATE TABLE extra(x)",
       "layout this version of the game does not know"},
      {"newer services", "services.db", "PRAGMA user_version = 5", "newer version of the game"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder dir;
    const std::string profile = dir / "p";
    makeProfile(profile);
    runSql(profile + "/" + c.file, c.sql);
    const auto before = snapshot(profile);
    for (const char* args : {"--headless --frames 5", "--headless --autoplay --levels 1"}) {
      Result r = run(std::string(args) + " --profile " + profile);
      EXPECT_EQ(r.code, 2) << r.out;
      EXPECT_NE(r.out.find("'" + profile + "/" + c.file + "'"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
      EXPECT_EQ(snapshot(profile), before) << "nothing written, nothing made beside it";
    }
  }
}

// A stale row out of key order: "level" stored twice, 1 read first and 5 the real one.
TEST(ProfileRun, ADamagedProfileIsSalvagedWithOneLineAndPlayGoesOnFromIt) {
  test::TempFolder dir;
  const std::string profile = dir / "p";
  makeProfile(profile);
  const std::string db = profile + "/prefs.db";
  // In the first format, whose rows have no check of their own: both rows look sound.
  test::rewriteAsFormat1(db);
  runSql(db,
         "UPDATE prefs SET value = 5 WHERE key = 'level';"
         "INSERT INTO prefs VALUES ('levek', 'int', 1)");
  std::string bytes = readFile(db);
  ASSERT_NE(bytes.find("levek"), std::string::npos);
  bytes.replace(bytes.find("levek"), 5, "level");
  std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;

  Result dump = run("--dump-prefs --profile " + profile);
  EXPECT_EQ(dump.code, 0) << dump.out;
  EXPECT_NE(dump.out.find("level\tint\t5\n"), std::string::npos) << dump.out;
  const std::string listing = dumpLines(dump.out);
  EXPECT_EQ(std::count(dump.out.begin(), dump.out.end(), '\n') -
                std::count(listing.begin(), listing.end(), '\n'),
            1)
      << "one line about the salvage\n"
      << dump.out;
  EXPECT_NE(dump.out.find("value(s) in a fresh database"), std::string::npos) << dump.out;
  bool movedAside = false;
  for (const auto& [name, content] : snapshot(profile))
    movedAside |= name.rfind("prefs.db.damaged-", 0) == 0;
  EXPECT_TRUE(movedAside);

  Result again = run("--dump-prefs --profile " + profile);
  EXPECT_EQ(again.out, dumpLines(dump.out)) << "the next start finds the salvaged file whole";
}

// The disk is full for good: the bot plays on while the store retries, then after a
// second of failed commits the run ends with exit code 3 and one line saying where and
// why. No clear is reported as saved unless the profile holds it.
TEST(ProfileRun, AProfileThatCannotBeWrittenEndsAnUnattendedRunWithExitThree) {
  test::TempFolder dir;
  const std::string profile = dir / "p";
  makeProfile(profile);
  // Room for the log of a few levels' commits, then no more.
  Result r =
      run("--headless --autoplay --levels 50 --ads none --seed 5 --profile " + profile, 400 * 1024);
  EXPECT_EQ(r.code, 3) << r.out;
  std::string line = "ringrise: progress cannot be saved in '" + profile + "': ";
  ASSERT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("disk", r.out.find(line)), std::string::npos)
      << "the reason, in a few words";
  EXPECT_NE(r.out.find("; progress not saved"), std::string::npos) << "the summary says so";

  // Every clear reported without "not saved" is in the profile.
  int savedClear = 0;
  std::regex clearLine("level (\\d+): cleared([^\\n]*)");
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), clearLine), end; it != end; ++it) {
    if ((*it)[2].str().find("not saved") == std::string::npos) savedClear = std::stoi((*it)[1]);
  }
  EXPECT_GE(savedClear, 1) << "the disk filled up during play\n" << r.out;
  Result dump = run("--dump-prefs --profile " + profile);
  ASSERT_EQ(dump.code, 0) << dump.out;
  std::smatch level;
  ASSERT_TRUE(std::regex_search(dump.out, level, std::regex("level\tint\t(\\d+)"))) << dump.out;
  EXPECT_GE(std::stoi(level[1]), savedClear + 1) << r.out;
}

}  // namespace
