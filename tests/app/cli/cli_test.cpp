// The ringrise executable as a player or a script runs it: exit codes, the
// profile dump, and recorded sessions replayed to the same profile.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "tests/runtime/platform/temp_folder.h"

namespace {

struct Outcome {
  int code;
  std::string out;
};

Outcome run(const std::string& args) {
  std::string cmd = std::string(RINGRISE_EXE) + " " + args + " 2>&1";
  Outcome r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(Cli, HeadlessFramesExitZeroAndTheDumpListsKeysSorted) {
  test::TempFolder dir;
  Outcome a = run("--headless --frames 120 --seed 1 --profile " + dir.path());
  EXPECT_EQ(a.code, 0) << a.out;
  Outcome d = run("--dump-prefs --profile " + dir.path());
  EXPECT_EQ(d.code, 0);
  EXPECT_NE(d.out.find("level\tint\t1"), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("requiredCoin\tint\t100"), std::string::npos) << d.out;
  EXPECT_LT(d.out.find("level\t"), d.out.find("requiredCoin\t")) << "sorted by key";
}

TEST(Cli, BadOptionsAndUnusableProfilesExitTwoWithOneMessage) {
  test::TempFolder dir;
  write(dir / "file", "not a folder");
  for (std::string args : {std::string("--levels x"), std::string("--ads sometimes"),
                           "--headless --frames 1 --profile " + (dir / "file") + "/sub"}) {
    Outcome r = run(args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    EXPECT_FALSE(r.out.empty()) << args;
  }
}

TEST(Replay, APlayedBackSessionEndsWithTheSameProfileEveryTime) {
  test::TempFolder dir;
  std::string rec = dir / "session.replay";
  Outcome recorded = run("--headless --autoplay --levels 2 --ads finish --seed 11 --record " + rec +
                     " --profile " + (dir / "played"));
  ASSERT_EQ(recorded.code, 0) << recorded.out;
  std::string original = run("--dump-prefs --profile " + (dir / "played")).out;
  for (const char* name : {"first", "second"}) {
    Outcome r = run("--replay " + rec + " --profile " + (dir / name));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(run("--dump-prefs --profile " + (dir / name)).out, original) << name;
  }
  EXPECT_NE(original.find("level\tint\t3"), std::string::npos) << "two levels were cleared";
}

TEST(Replay, DamagedForeignAndOtherVersionFilesAreRefusedWithExitTwo) {
  test::TempFolder dir;
  struct Case {
    const char* name;
    const char* text;
    const char* says;
  };
  for (Case c : {Case{"truncated", "ringrise-replay 1\nseed 3\n12 down 10 10\n", "truncated"},
                 Case{"newer", "ringrise-replay 9\nend 0\n", "version 9"},
                 Case{"foreign", "PNG\x89 garbage\n", "not a replay"},
                 Case{"empty", "", "not a replay"},
                 Case{"garbled", "ringrise-replay 1\nseed 3\n12 jump\nend 40\n", "damaged at line 3"}}) {
    std::string path = dir / c.name;
    write(path, c.text);
    Outcome r = run("--replay " + path + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
  }
}

}  // namespace
