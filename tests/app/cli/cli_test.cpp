// The ringrise executable as a player or a script runs it: exit codes, the
// profile dump, refused options, and recorded sessions replayed to the same
// profile.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/replay.h"
#include "tests/runtime/platform/temp_folder.h"

namespace {

struct Outcome {
  int code;
  std::string out;
};

// `shell` goes before the executable: "cd DIR &&", "VAR=value", "timeout 20".
Outcome run(const std::string& args, const std::string& shell = "") {
  std::string cmd = shell + " " + std::string(RINGRISE_EXE) + " " + args + " 2>&1";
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

std::string read(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// A run that would go on for ever ends here, and fails its test (code 124).
const std::string kBounded = "timeout 60";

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

namespace {

TEST(Cli, OutputFilesThatAreTheProfilesOwnAreRefusedAndTheProgressStays) {
  test::TempFolder dir;
  std::string profile = dir / "P";
  ASSERT_EQ(run("--headless --autoplay --levels 1 --ads finish --seed 4 --profile " + profile).code,
            0);
  std::string progress = run("--dump-prefs --profile " + profile).out;
  ASSERT_NE(progress.find("level\tint\t2"), std::string::npos) << progress;
  std::filesystem::create_symlink(profile + "/prefs.db", dir / "db-link");
  std::filesystem::create_symlink(profile, dir / "folder-link");
  std::filesystem::create_symlink(profile + "/services.db-wal", dir / "dangling-link");
  struct Case {
    std::string args;   // the options after --headless --frames 5
    std::string shell;  // where it runs
  };
  for (const Case& c : {
           Case{"--profile " + profile + " --record " + profile + "/prefs.db", ""},
           Case{"--profile " + profile + " --screenshot " + profile + "/prefs.db", ""},
           Case{"--profile P --record P/../P/./services.db", "cd " + dir.path() + " &&"},
           Case{"--profile " + profile + " --record " + profile + "/prefs.db-wal", ""},
           Case{"--profile " + profile + " --record " + profile + "/prefs.db-journal", ""},
           Case{"--profile " + profile + " --screenshot " + profile + "/settings.ini", ""},
           Case{"--profile " + profile + " --record " + profile + "/analytics.log", ""},
           Case{"--profile " + profile + " --record " + (dir / "db-link"), ""},
           Case{"--profile " + (dir / "folder-link") + " --record " + profile + "/prefs.db", ""},
           Case{"--profile " + profile + " --screenshot " + (dir / "folder-link") + "/prefs.db",
                ""},
           Case{"--profile " + profile + " --record " + (dir / "dangling-link"), ""},
           Case{"--profile " + profile + " --settings " + (dir / "mine.ini") + " --record mine.ini",
                "cd " + dir.path() + " &&"},
       }) {
    Outcome r = run("--headless --frames 5 " + c.args, c.shell);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find("would overwrite the profile's file"), std::string::npos) << c.args << "\n"
                                                                                   << r.out;
    EXPECT_EQ(run("--dump-prefs --profile " + profile).out, progress) << c.args;
  }
  EXPECT_EQ(read(profile + "/prefs.db").rfind("SQLite format 3", 0), 0u);
  EXPECT_EQ(read(profile + "/services.db").rfind("SQLite format 3", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(profile + "/services.db-wal"))
      << "the dangling link wrote nothing";
  EXPECT_FALSE(std::filesystem::exists(dir / "mine.ini"));

  // Other files, in the profile folder too, are fine.
  Outcome fine = run("--headless --frames 5 --profile " + profile + " --record " + profile +
                     "/session.replay");
  EXPECT_EQ(fine.code, 0) << fine.out;
  EXPECT_EQ(read(profile + "/session.replay").rfind("ringrise-replay", 0), 0u);
}

TEST(Replay, AReplayFileThatCannotBeWrittenIsReportedWithExitTwo) {
  test::TempFolder dir;
  for (std::string file : {std::string("/dev/full"), dir.path()}) {
    Outcome r = run("--headless --frames 5 --record " + file + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 2) << file << "\n" << r.out;
    EXPECT_NE(r.out.find("cannot write the replay file '" + file + "'"), std::string::npos)
        << r.out;
  }
}

// An unbounded read would fail on this memory limit instead of growing. AddressSanitizer
// reserves terabytes of address space up front, so a sanitized build runs without the
// limit; the time bound still catches an endless read there.
#if defined(__SANITIZE_ADDRESS__)
#define RINGRISE_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RINGRISE_TEST_UNDER_ASAN 1
#endif
#endif
#ifdef RINGRISE_TEST_UNDER_ASAN
const std::string kMemoryBound;
#else
const std::string kMemoryBound = "ulimit -v 2000000; ";
#endif

TEST(Replay, EndlessOversizedAndFolderInputsAreRefusedWithExitTwo) {
  test::TempFolder dir;
  std::string oversized = dir / "oversized";
  write(oversized, "ringrise-replay 1\nseed 3\n");
  std::filesystem::resize_file(oversized, app::kMaxReplayBytes + 1);  // sparse: costs no disk
  std::string longLine = dir / "long-line";
  write(longLine,
        "ringrise-replay 1\nseed 3" + std::string(app::kMaxReplayLineBytes, ' ') + "\nend 0\n");
  struct Case {
    std::string file;
    const char* says;
  };
  for (const Case& c : {Case{"/dev/zero", "is not a replay file"},
                        Case{oversized, "is not a replay file (it is larger than any recording)"},
                        Case{longLine, "is damaged at line 2"},
                        Case{dir.path(), "is a folder, not a replay file"}}) {
    Outcome r = run("--replay " + c.file + " --profile " + (dir / "p"), kMemoryBound + kBounded);
    EXPECT_EQ(r.code, 2) << c.file << "\n" << r.out;
    EXPECT_NE(r.out.find("'" + c.file + "' " + c.says), std::string::npos) << c.file << "\n"
                                                                           << r.out;
  }
}

TEST(Cli, ZeroFramesRunsNoFrameAndExits) {
  test::TempFolder dir;
  std::string emptyReplay = dir / "empty.replay";
  write(emptyReplay, "ringrise-replay 1\nend 0\n");
  struct Case {
    std::string args;
    int code;
    const char* says;  // in the output; "" for nothing in particular
  };
  for (const Case& c : {Case{"--headless --frames 0", 0, ""},
                        Case{"--frames 0", 0, ""},  // no window is opened for no frames
                        Case{"--replay " + emptyReplay, 0, ""},
                        // The bot's frame cap is reached before any level, as with --frames 1.
                        Case{"--headless --autoplay --frames 0", 1,
                             "stopped by the frame limit before level 1 of"}}) {
    Outcome r = run(c.args + " --profile " + (dir / "p"), kBounded);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(Cli, EmptyFileAndFolderNamesAreRefusedBeforeAnyProfileOpens) {
  test::TempFolder dir;
  // The default profile is pointed here, so a run that fell back to it shows.
  std::string home = "XDG_DATA_HOME=" + dir.path() + " HOME=" + dir.path() + " " + kBounded;
  for (const char* option : {"--profile", "--record", "--screenshot", "--settings", "--replay"}) {
    Outcome r = run(std::string("--headless --frames 1 ") + option + " ''", home);
    EXPECT_EQ(r.code, 2) << option << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string(option) + ": the name is empty"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no profile was opened";
}

TEST(Cli, WindowSizesAreParsedWhole) {
  test::TempFolder dir;
  for (const char* size :
       {"4294967360x100", "100x4294967360", "99999999999999999999x100", "100x100x", "100x100 ",
        " 100x100", "+100x100", "-100x100", "100x", "x100", "100", "63x100", "100x8193", "0x0"}) {
    Outcome r = run(std::string("--headless --frames 1 --window-size '") + size + "' --profile " +
                    (dir / "p"));
    EXPECT_EQ(r.code, 2) << size << "\n" << r.out;
    EXPECT_NE(r.out.find("expected WIDTHxHEIGHT, each 64 to 8192"), std::string::npos)
        << size << r.out;
  }
  for (const char* size : {"64x8192", "540x960", "8192x64"}) {
    Outcome r = run(std::string("--headless --frames 1 --window-size ") + size + " --profile " +
                    (dir / "p"));
    EXPECT_EQ(r.code, 0) << size << "\n" << r.out;
  }
}

TEST(Cli, OptionsThatCannotGoTogetherAreRefusedAndWriteNothing) {
  test::TempFolder dir;
  std::string made = dir / "made.replay";
  std::string given = dir / "given.replay";
  struct Case {
    std::string args;
    const char* says;
  };
  for (const Case& c :
       {Case{"--demo --record " + made, "--record records game sessions, not the demo"},
        Case{"--demo --replay " + given, "--replay plays a game session back, not the demo"},
        Case{"--replay " + given + " --record " + made, "records nothing"}}) {
    Outcome r = run("--headless --frames 5 " + c.args + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_FALSE(std::filesystem::exists(made)) << c.args;
  }
}

}  // namespace

namespace {

// --start-level writes into a profile, so only into one named on the command
// line; --tap-spread is the bot's. Refused runs open no profile at all.
TEST(Cli, StartLevelAndTapSpreadAreRefusedWhereTheyDoNotBelong) {
  test::TempFolder dir;
  std::string home = dir / "home";
  std::filesystem::create_directory(home);
  std::string shell = "XDG_DATA_HOME=" + home + " HOME=" + home + " " + kBounded;
  std::string profile = " --profile " + (dir / "p");
  struct Case {
    std::string args;
    const char* says;
  };
  for (const Case& c :
       {Case{"--headless --autoplay --start-level 5", "name a profile folder with --profile"},
        Case{"--headless --frames 1 --tap-spread 50" + profile, "add --autoplay"},
        Case{"--demo --headless --frames 1 --start-level 5" + profile, "not the demo"},
        Case{"--headless --autoplay --start-level 5 --record " + (dir / "r") + profile,
             "recorded session"},
        Case{"--headless --autoplay --start-level 0" + profile, "--start-level"},
        Case{"--headless --autoplay --tap-spread -5" + profile, "--tap-spread"}}) {
    Outcome r = run(c.args, shell);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "the player's own profile was never opened";
  EXPECT_FALSE(std::filesystem::exists(dir / "p"));
}

TEST(Cli, TheBotStartsAtTheLevelAskedAndCountsDeathsPerLevel) {
  test::TempFolder dir;
  Outcome r =
      run("--headless --autoplay --levels 2 --start-level 40 --tap-spread 50 --seed 3 "
          "--ads none --profile " +
              dir.path(),
          kBounded);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("level 40: cleared"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level 41: cleared"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("stuck"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("summary: 2 levels cleared"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" per level)"), std::string::npos) << r.out;
  EXPECT_NE(run("--dump-prefs --profile " + dir.path()).out.find("level\tint\t42"),
            std::string::npos);
}

}  // namespace
