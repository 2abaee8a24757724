// The ringrise executable as a player or a script runs it: exit codes, the
// profile dump, refused options, and recorded sessions replayed to the same
// profile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/replay.h"
#include "tests/support/temp_folder.h"

namespace {

// Drives the built executable through a shell and judges it by its exit code, its printed text and
// the files it leaves behind. A test prepares inputs in its own temporary folder, starts one or
// more processes there, and compares what comes back. Progress is checked by starting a second
// process with --dump-prefs on the same profile, so the values compared have been through the
// disk. Replay tests chain these steps: record a session, dump its profile, play the recording
// into another profile, dump that and compare. Cases in a table often share one profile folder, so
// a later case can start from what an earlier one left.
struct Outcome {
  int code;
  std::string out;
};

// `shell` goes before the executable: "cd DIR &&", "VAR=value", "timeout 20".
Outcome run(const std::string& args, const std::string& shell = "") {
  // The whole line goes to the shell unquoted, so an argument that is empty or holds spaces needs
  // its own quotes in `args`, as in "--frames ''". The redirection comes last so that refusals on
  // standard error land in the same text as normal output; tests that expect exactly one line or
  // an exact text depend on that.
  std::string cmd = shell + " " + std::string(RINGRISE_EXE) + " " + args + " 2>&1";
  // The code starts at -1, which no test expects, so a process that could not be started fails its
  // test rather than passing as a clean exit.
  Outcome r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  // Reads until fread returns 0, at the end of the output. Draining the pipe before pclose
  // matters: a child with more to print than the pipe holds would block on its write while pclose
  // waited for it to end.
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  int status = pclose(p);
  // The status belongs to the shell that popen started. A normal exit passes on the last command's
  // code, such as 124 from timeout; a shell ended by a signal gives -1. Neither can be mistaken
  // for the 0, 1 or 2 that the tests expect.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before a following run() opens it. An existing file is replaced.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A file that is missing or cannot be opened reads as an empty string and raises no error. Checks
// that look for some text in the result therefore fail as they should when the file was never
// made.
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
  // If either key were missing, find would return npos, the largest size_t, and this comparison
  // alone could still pass. The two searches above establish that both keys are there, which is
  // what makes the order meaningful.
  EXPECT_LT(d.out.find("level\t"), d.out.find("requiredCoin\t")) << "sorted by key";
}

TEST(Cli, BadOptionsAndUnusableProfilesExitTwoWithOneMessage) {
  test::TempFolder dir;
  write(dir / "file", "not a folder");
  // A braced list in a range-for needs elements of one type, so the plain literals are wrapped in
  // std::string to match the concatenated one. The last case puts the profile below a regular
  // file, where no folder can be created.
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
  // The recording and the profile it produced are kept apart: the replays below get the recording
  // alone, so any progress they show has to come from playing it.
  Outcome recorded = run("--headless --autoplay --levels 2 --ads finish --seed 11 --record " + rec +
                     " --profile " + (dir / "played"));
  ASSERT_EQ(recorded.code, 0) << recorded.out;
  // Its ads stood the game still: their cards ran frames of their own.
  EXPECT_NE(read(rec).find(" ad\n"), std::string::npos) << "the session showed no ad";
  std::string original = run("--dump-prefs --profile " + (dir / "played")).out;
  // Two replays into two fresh profiles. Replaying into "played" would start from progress already
  // made, and a single replay would not show that the result repeats.
  for (const char* name : {"first", "second"}) {
    Outcome r = run("--replay " + rec + " --profile " + (dir / name));
    ASSERT_EQ(r.code, 0) << r.out;
    // Checked separately from the exit code, so that a replay which drifted from its recording is
    // noticed even if it still ends normally with a matching profile.
    EXPECT_EQ(r.out.find("has left its recording"), std::string::npos) << r.out;
    EXPECT_EQ(run("--dump-prefs --profile " + (dir / name)).out, original) << name;
  }
  // A fresh profile stores level 1, so two clears leave 3. This also keeps the comparisons above
  // from passing on two equally empty dumps.
  EXPECT_NE(original.find("level\tint\t3"), std::string::npos) << "two levels were cleared";
}

// Every setting of a session away from its default (the ads, their length,
// no internet, the seed) is recorded and played back, to the same profile.
TEST(Replay, ASessionWithEverySettingChangedReplaysToTheSameProfile) {
  test::TempFolder dir;
  std::string rec = dir / "session.replay";
  // The seed is 2^64 - 1, the largest an unsigned 64-bit number holds. Passing it through a signed
  // or floating-point type on the way into the file or back would change it and show in the header
  // or in the replayed profile.
  Outcome recorded =
      run("--headless --autoplay --levels 2 --ads skip --ad-seconds 2.5 --offline "
          "--seed 18446744073709551615 --record " +
          rec + " --profile " + (dir / "played"));
  ASSERT_EQ(recorded.code, 0) << recorded.out;
  std::string header = read(rec);
  // The newline in front ties each match to the start of a line. Where the value is known, the
  // closing newline makes the match cover the whole line, so 2.5 written as 2.50 would fail; clock
  // and screen stop at the space because their values are not fixed by the options.
  for (const char* line : {"\nseed 18446744073709551615\n", "\nads skip\n", "\nad-seconds 2.5\n",
                           "\noffline 1\n", "\nclock ", "\nscreen "})
    EXPECT_NE(header.find(line), std::string::npos) << line << " in\n" << header.substr(0, 200);
  std::string original = run("--dump-prefs --profile " + (dir / "played")).out;
  Outcome r = run("--replay " + rec + " --profile " + (dir / "replayed"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("has left its recording"), std::string::npos) << r.out;
  EXPECT_EQ(run("--dump-prefs --profile " + (dir / "replayed")).out, original);
}

TEST(Replay, DamagedForeignAndOtherVersionFilesAreRefusedWithExitTwo) {
  test::TempFolder dir;
  struct Case {
    const char* name;
    const char* text;
    const char* says;
  };
  // Each text breaks one thing. The truncated one has events but no end line; the garbled one has
  // its end line, but its third line, after the header and the seed, names an event that is
  // refused. That line number is part of the expected message, so counting lines from 0 or leaving
  // out the header would fail here.
  for (Case c : {Case{"truncated", "ringrise-replay 2\nseed 3\n12 down 10 10\n", "truncated"},
                 Case{"newer", "ringrise-replay 9\nend 0\n", "version 9"},
                 // Its frames did not count an ad's own frames.
                 Case{"older", "ringrise-replay 1\nend 0\n", "version 1; this game plays version 2"},
                 Case{"foreign", "PNG\x89 garbage\n", "not a replay"},
                 Case{"empty", "", "not a replay"},
                 Case{"garbled", "ringrise-replay 2\nseed 3\n12 jump\nend 40\n", "damaged at line 3"}}) {
    std::string path = dir / c.name;
    write(path, c.text);
    Outcome r = run("--replay " + path + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
  }
}

}  // namespace

namespace {

// --version prints one line and touches no profile, whatever else is given.
TEST(Cli, VersionPrintsTheGamesVersionAndExitsZero) {
  test::TempFolder dir;
  for (std::string args :
       {std::string("--version"), "--version --headless --profile " + (dir / "p")}) {
    Outcome r = run(args);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.out;
    // Compares the entire output, standard error included, so a warning or a second line fails the
    // test as much as a wrong version does.
    EXPECT_EQ(r.out, std::string("ringrise ") + RINGRISE_VERSION + "\n") << args;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "p")) << "no profile was made";
}

TEST(Cli, OutputFilesThatAreTheProfilesOwnAreRefusedAndTheProgressStays) {
  test::TempFolder dir;
  std::string profile = dir / "P";
  // Real progress is made first, because a refusal that still damaged the databases would go
  // unnoticed on an empty profile. One clear takes the stored level from 1 to 2, and that dump is
  // the reference for the cases below.
  ASSERT_EQ(run("--headless --autoplay --levels 1 --ads finish --seed 4 --profile " + profile).code,
            0);
  std::string progress = run("--dump-prefs --profile " + profile).out;
  ASSERT_NE(progress.find("level\tint\t2"), std::string::npos) << progress;
  std::filesystem::create_symlink(profile + "/prefs.db", dir / "db-link");
  std::filesystem::create_symlink(profile, dir / "folder-link");
  // The target of this link does not exist, as the check after the loop confirms. Opening the link
  // for writing would create the file inside the profile, so the program has to work out where a
  // link leads even when nothing is there yet.
  std::filesystem::create_symlink(profile + "/services.db-wal", dir / "dangling-link");
  struct Case {
    std::string args;   // the options after --headless --frames 5
    std::string shell;  // where it runs
  };
  // The cases reach the profile's files by different spellings: directly, by a relative path with
  // dots, through a link to the file, and through a link to the folder on either side of the
  // comparison. Comparing path strings would miss most of them. In the last case the settings file
  // lies outside the profile and does not exist yet; one option names it by its full path and the
  // other relative to the working folder.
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
    // Dumped after each case and not once at the end, so a failure names the case that lost the
    // progress.
    EXPECT_EQ(run("--dump-prefs --profile " + profile).out, progress) << c.args;
  }
  // rfind with position 0 tests for a prefix without searching the rest of the file. SQLite
  // database files begin with this text, so a replay or a picture written over one would be caught
  // even if the dump still worked.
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
  // Two different failures: /dev/full opens normally and then fails writes for lack of space,
  // while a folder cannot be opened for writing at all. Checking only that the file opened would
  // miss the first.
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
// Clang reports the sanitizer this way. The test stands in an #if of its own because a
// preprocessor without __has_feature cannot parse the call, even when it follows a defined() check
// in the same condition.
#define RINGRISE_TEST_UNDER_ASAN 1
#endif
#endif
#ifdef RINGRISE_TEST_UNDER_ASAN
const std::string kMemoryBound;
#else
// ulimit is a shell builtin counting in units of 1024 bytes, so this allows about 2 GB of address
// space. It changes the shell itself, and timeout and the game inherit the limit; it therefore has
// to come before them, ended by the semicolon.
const std::string kMemoryBound = "ulimit -v 2000000; ";
#endif

TEST(Replay, EndlessOversizedAndFolderInputsAreRefusedWithExitTwo) {
  test::TempFolder dir;
  std::string oversized = dir / "oversized";
  write(oversized, "ringrise-replay 2\nseed 3\n");
  // One byte past the largest accepted size, so an off-by-one in the size check shows. The header
  // is valid, which leaves the size as the reason for the refusal.
  std::filesystem::resize_file(oversized, app::kMaxReplayBytes + 1);  // sparse: costs no disk
  std::string longLine = dir / "long-line";
  write(longLine,
        "ringrise-replay 2\nseed 3" + std::string(app::kMaxReplayLineBytes, ' ') + "\nend 0\n");
  struct Case {
    std::string file;
    const char* says;
  };
  // A pipe nobody writes to: opening it to read would wait for ever.
  std::string pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The link must be judged by what it leads to. A check that looked at the link itself would not
  // see a pipe and would go on to open it, which waits for a writer.
  std::filesystem::create_symlink(pipe, dir / "pipe-link");
  for (const Case& c : {Case{"/dev/zero", "is not a replay file (it is a device, not a file)"},
                        Case{"/dev/null", "is not a replay file (it is a device, not a file)"},
                        Case{pipe, "is not a replay file (it is a pipe, not a file)"},
                        Case{dir / "pipe-link", "is not a replay file (it is a pipe, not a file)"},
                        Case{oversized, "is not a replay file (it is larger than any recording)"},
                        Case{longLine, "is damaged at line 2"},
                        Case{dir.path(), "is a folder, not a replay file"}}) {
    // The memory limit stops a read that keeps growing, and the time limit stops one that blocks
    // or never ends. Either would give a code other than 2.
    Outcome r = run("--replay " + c.file + " --profile " + (dir / "p"), kMemoryBound + kBounded);
    EXPECT_EQ(r.code, 2) << c.file << "\n" << r.out;
    EXPECT_NE(r.out.find("'" + c.file + "' " + c.says), std::string::npos) << c.file << "\n"
                                                                           << r.out;
  }
}

TEST(Cli, ZeroFramesRunsNoFrameAndExits) {
  test::TempFolder dir;
  std::string emptyReplay = dir / "empty.replay";
  write(emptyReplay, "ringrise-replay 2\nend 0\n");
  struct Case {
    std::string args;
    int code;
    const char* says;  // in the output; "" for nothing in particular
  };
  // Zero must mean no frames, not no limit; a run that took it as unlimited would be ended by
  // kBounded. With the bot the same request exits 1, since the levels it was asked to clear were
  // not reached.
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
    // The quoted pair passes a real empty argument. Without it the shell would drop the value, and
    // the test would exercise an option with its value missing instead.
    Outcome r = run(std::string("--headless --frames 1 ") + option + " ''", home);
    EXPECT_EQ(r.code, 2) << option << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string(option) + ": the name is empty"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no profile was opened";
}

TEST(Cli, WindowSizesAreParsedWhole) {
  test::TempFolder dir;
  // 4294967360 is 2^32 + 64: cut to 32 bits it becomes 64, the smallest valid side, so a parser
  // that narrows before checking the range would accept it. 63 and 8193 lie one outside the
  // limits. The others check that no sign, space or trailing text is skipped, and the quotes in
  // the command keep those spaces.
  for (const char* size :
       {"4294967360x100", "100x4294967360", "99999999999999999999x100", "100x100x", "100x100 ",
        " 100x100", "+100x100", "-100x100", "100x", "x100", "100", "63x100", "100x8193", "0x0"}) {
    Outcome r = run(std::string("--headless --frames 1 --window-size '") + size + "' --profile " +
                    (dir / "p"));
    EXPECT_EQ(r.code, 2) << size << "\n" << r.out;
    EXPECT_NE(r.out.find("expected WIDTHxHEIGHT, each 64 to 8192"), std::string::npos)
        << size << r.out;
  }
  // Both limits are themselves accepted, on either side of the x.
  for (const char* size : {"64x8192", "540x960", "8192x64"}) {
    Outcome r = run(std::string("--headless --frames 1 --window-size ") + size + " --profile " +
                    (dir / "p"));
    EXPECT_EQ(r.code, 0) << size << "\n" << r.out;
  }
}

TEST(Cli, OptionsThatCannotGoTogetherAreRefusedAndWriteNothing) {
  test::TempFolder dir;
  std::string made = dir / "made.replay";
  // This file is never created. The expected messages speak of the combination of options, so that
  // check has to come before any attempt to open the replay.
  std::string given = dir / "given.replay";
  struct Case {
    std::string args;
    const char* says;
  };
  // In the last case 24 hours at 60 frames a second is 24 * 3600 * 60 = 5184000 frames, and the
  // request is one more. It must be refused up front, before the recording file is made.
  for (const Case& c :
       {Case{"--frames 5 --demo --record " + made, "--record records game sessions, not the demo"},
        Case{"--frames 5 --demo --replay " + given,
             "--replay plays a game session back, not the demo"},
        Case{"--frames 5 --replay " + given + " --record " + made, "records nothing"},
        Case{"--record " + made + " --frames 5184001", "--record keeps at most 24 hours of play"}}) {
    Outcome r = run("--headless " + c.args + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_FALSE(std::filesystem::exists(made)) << c.args;
  }
}

// One line: a refusal says what is wrong once, and nothing else is printed.
size_t lines(const std::string& out) { return size_t(std::count(out.begin(), out.end(), '\n')); }

TEST(Cli, NumbersOutOfRangeOrEmptyAreRefusedNamingTheOptionNeverClamped) {
  test::TempFolder dir;
  struct Case {
    const char* name;
    std::string args;
    const char* option;  // the message starts with it
  };
  // The large values are chosen for what they would turn into if they wrapped. The seed
  // 18446744073709551616 is 2^64 and would become 0; 4294967297 levels is 2^32 + 1 and would
  // become 1, a valid count. 9223372036854775808 is one past the largest signed 64-bit number. The
  // nan case matters because every ordered comparison with nan is false, so a test written as
  // "below 0 or above 600" would let it through.
  for (const Case& c : {
           Case{"frames_past_int64", "--frames 9223372036854775808", "--frames"},
           Case{"frames_far_past_int64", "--frames 99999999999999999999", "--frames"},
           Case{"frames_negative", "--frames -1", "--frames"},
           Case{"frames_empty", "--frames ''", "--frames"},
           Case{"frames_hex", "--frames 0x10", "--frames"},
           Case{"frames_with_a_sign", "--frames +5", "--frames"},
           Case{"frames_with_a_space", "--frames ' 5'", "--frames"},
           Case{"frames_fraction", "--frames 1.5", "--frames"},
           Case{"seed_empty", "--seed ''", "--seed"},
           Case{"seed_negative", "--seed -1", "--seed"},
           Case{"seed_past_uint64", "--seed 18446744073709551616", "--seed"},
           Case{"seed_of_letters", "--seed abc", "--seed"},
           Case{"levels_zero", "--levels 0", "--levels"},
           Case{"levels_past_the_most", "--levels 100001", "--levels"},
           Case{"levels_past_int", "--levels 4294967297", "--levels"},
           Case{"levels_empty", "--levels ''", "--levels"},
           Case{"ad_seconds_past_600", "--ad-seconds 600.5", "--ad-seconds"},
           Case{"ad_seconds_negative", "--ad-seconds -1", "--ad-seconds"},
           Case{"ad_seconds_nan", "--ad-seconds nan", "--ad-seconds"},
           Case{"ad_seconds_infinite", "--ad-seconds inf", "--ad-seconds"},
           Case{"ad_seconds_hex", "--ad-seconds 0x10", "--ad-seconds"},
           Case{"ad_seconds_empty", "--ad-seconds ''", "--ad-seconds"},
           Case{"window_size_empty", "--window-size ''", "--window-size"},
           Case{"window_side_past_int", "--window-size 4294967360x100", "--window-size"},
       }) {
    // Leaving after the first frame keeps a wrongly accepted value, such as a huge frame count,
    // from turning a failed case into a very long run.
    Outcome r = run("--headless --exit-after-first-frame " + c.args + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out;
    // The message has to begin with the program and the option, so a general complaint that
    // mentions the option later on does not count.
    EXPECT_EQ(r.out.rfind(std::string("ringrise: ") + c.option + ": ", 0), 0u) << c.name << "\n"
                                                                              << r.out;
    EXPECT_EQ(lines(r.out), 1u) << c.name << "\n" << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "p")) << "refused before the profile opens";
}

TEST(Cli, NumbersAtTheEdgesOfTheirRangeAreTakenAsWritten) {
  test::TempFolder dir;
  // The recording keeps the seed, the video length and the frames as the session took them.
  struct Case {
    const char* name;
    std::string args;
    std::string recorded;
  };
  for (const Case& c : {Case{"largest_seed", "--seed 18446744073709551615 --frames 1",
                             "\nseed 18446744073709551615\n"},
                        Case{"seed_zero", "--seed 0 --frames 1", "\nseed 0\n"},
                        Case{"longest_video", "--ad-seconds 600 --frames 1", "\nad-seconds 600\n"},
                        Case{"video_of_no_length", "--ad-seconds 0 --frames 1", "\nad-seconds 0\n"},
                        Case{"fraction_of_a_second", "--ad-seconds 2.5 --frames 3",
                             "\nad-seconds 2.5\n"},
                        Case{"frames", "--frames 3", "\nend 3\n"}}) {
    // A recording per case, so a run that wrote nothing cannot pass on the file of the case before
    // it.
    std::string rec = dir / (std::string(c.name) + ".replay");
    Outcome r = run("--headless " + c.args + " --record " + rec + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 0) << c.name << "\n" << r.out;
    EXPECT_NE(read(rec).find(c.recorded), std::string::npos) << c.name << "\n" << read(rec);
  }
  // These are the accepted neighbours of values refused in the previous test: one less than 2^63
  // frames, and both ends of the levels range. The early exit is what makes such a frame count
  // practical to run.
  for (const char* args : {"--frames 9223372036854775807", "--levels 100000", "--levels 1"}) {
    Outcome r = run(std::string("--headless --exit-after-first-frame ") + args + " --profile " +
                    (dir / "p"));
    EXPECT_EQ(r.code, 0) << args << "\n" << r.out;
  }
}

TEST(Replay, ClocksAndLengthsPastTheirBoundsAreRefusedAndAtTheirBoundsPlay) {
  test::TempFolder dir;
  std::string rec = dir / "session.replay";
  ASSERT_EQ(run("--headless --autoplay --levels 1 --rewards --ads finish --seed 8 --record " + rec +
                " --profile " + (dir / "recorded"))
                .code,
            0);
  std::string recorded = read(rec);
  size_t clockAt = recorded.find("\nclock ");
  ASSERT_NE(clockAt, std::string::npos) << recorded;
  size_t clockEnd = recorded.find('\n', clockAt + 1);
  // Swaps the clock line and keeps everything else. clockAt is the newline before the line and
  // stays because of the + 1; clockEnd is the newline after it and comes back with the second
  // substr. Given "0 5", the text between those two newlines becomes "clock 0 5". The session is
  // otherwise a real one, so an accepted clock is played through actual ads and rewards.
  auto withClock = [&](const std::string& clock) {
    return recorded.substr(0, clockAt + 1) + "clock " + clock + recorded.substr(clockEnd);
  };
  std::string offset = std::to_string(app::kMaxReplayOffsetTicks);
  // The offset is taken off here so that adding it back lands exactly on the bound: the two
  // numbers of the latest case sum to kMaxReplayClockTicks, and those of the earliest case, offset
  // and -offset, sum to 0.
  std::string latest = std::to_string(app::kMaxReplayClockTicks - app::kMaxReplayOffsetTicks);
  struct Case {
    const char* name;
    std::string text;
    const char* says;  // nullptr: it plays to its end
  };
  for (const Case& c : {
           // The gift, the wheel and the ads run on this clock at both ends of the calendar.
           Case{"earliest_clock", withClock(offset + " -" + offset), nullptr},
           Case{"latest_clock", withClock(latest + " " + offset), nullptr},
           Case{"clock_at_int64_max", withClock("9223372036854775807 0"),
                "has a clock outside the years 1 to 9999"},
           Case{"clock_at_int64_min", withClock("-9223372036854775808 0"),
                "has a clock outside the years 1 to 9999"},
           Case{"offset_at_int64_max", withClock("0 9223372036854775807"),
                "has a time-zone offset of more than 18 hours"},
           Case{"offset_at_int64_min", withClock(latest + " -9223372036854775808"),
                "has a time-zone offset of more than 18 hours"},
           Case{"end_past_24_hours", "ringrise-replay 2\nseed 3\nend 5184001\n",
                "runs longer than a replay may"},
       }) {
    std::string path = dir / (std::string(c.name) + ".replay");
    write(path, c.text);
    Outcome r = run("--replay " + path + " --profile " + (dir / c.name), kBounded);
    // Undefined-behaviour sanitizer reports contain these words, and such a build can carry on and
    // still exit 0. In that build this line catches an overflow in clock arithmetic that the exit
    // code would hide.
    EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << c.name << "\n" << r.out;
    if (!c.says) {
      EXPECT_EQ(r.code, 0) << c.name << "\n" << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("the replay '" + path + "' " + c.says), std::string::npos) << c.name
                                                                                   << "\n" << r.out;
    EXPECT_EQ(lines(r.out), 1u) << c.name << "\n" << r.out;
    // Works because each case names its own profile folder; with a shared one, the cases that play
    // would have created it already.
    EXPECT_FALSE(std::filesystem::exists(dir / c.name)) << c.name << ": no profile was made";
  }
}

TEST(Cli, OutputFilesThatCannotBeWrittenAreRefusedBeforeTheSession) {
  test::TempFolder dir;
  std::string pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A folder nothing can be made in; root writes in any folder of its mode,
  // but no one can make a file in /proc.
  std::string locked = dir / "locked";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
  // Permission bits do not hold back root, so a run as root needs a place where file creation
  // fails for another reason.
  std::string readOnly = geteuid() == 0 ? "/proc/ringrise-shot.png" : locked + "/shot.png";
  struct Case {
    const char* name;
    std::string option;
    std::string file;
  };
  // The failures differ in kind: a device that opens but takes no data, a folder that does not
  // exist, one that is not writable, a folder in place of a file, and a pipe. Opening a pipe for
  // writing waits until someone reads it, which is why these runs carry the time limit.
  for (const Case& c : {Case{"full_device", "--screenshot", "/dev/full"},
                        Case{"missing_folder", "--screenshot", dir / "missing/shot.png"},
                        Case{"read_only_place", "--screenshot", readOnly},
                        Case{"folder", "--screenshot", dir.path()},
                        Case{"pipe", "--screenshot", pipe},
                        Case{"record_into_a_pipe", "--record", pipe},
                        Case{"record_into_a_missing_folder", "--record", dir / "missing/s.replay"}}) {
    Outcome r = run("--headless --frames 5 " + c.option + " " + c.file + " --profile " +
                        (dir / "p"),
                    kBounded);
    EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out;
    std::string what = c.option == "--record" ? "replay file" : "screenshot";
    EXPECT_EQ(r.out.rfind("ringrise: cannot write the " + what + " '" + c.file + "': ", 0), 0u)
        << c.name << "\n" << r.out;
    EXPECT_EQ(lines(r.out), 1u) << c.name << "\n" << r.out;
  }
  // Refusing is not enough: the missing folder must not have been created on the way, and the
  // locked one must hold no leftover from a trial write.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_TRUE(std::filesystem::is_empty(locked));

  // The check itself changes nothing: a new file is not left behind, an old one is not touched.
  std::string old = dir / "old.png";
  write(old, "the player's picture");
  for (const std::string& file : {dir / "new.png", old}) {
    // The dump gives the output path to the check without leaving a picture there, so whatever
    // happens to the file comes from the check. Trying the path by creating or truncating it would
    // show here as a stray new.png or an emptied old.png.
    Outcome r = run("--dump-prefs --screenshot " + file + " --profile " + (dir / "p"));
    EXPECT_EQ(r.code, 0) << file << "\n" << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
  EXPECT_EQ(read(old), "the player's picture");
}

}  // namespace

namespace {

// --start-level writes into a profile, so only into one named on the command
// line; --tap-spread is the bot's. Refused runs open no profile at all.
TEST(Cli, StartLevelAndTapSpreadAreRefusedWhereTheyDoNotBelong) {
  test::TempFolder dir;
  // Kept apart from the folder "p" so that the two outcomes can be told apart afterwards: anything
  // in here means the default profile was used, while "p" appearing means the named one was opened
  // before the refusal.
  std::string home = dir / "home";
  std::filesystem::create_directory(home);
  std::string shell = "XDG_DATA_HOME=" + home + " HOME=" + home + " " + kBounded;
  std::string profile = " --profile " + (dir / "p");
  struct Case {
    std::string args;
    const char* says;
  };
  // The first case leaves out the profile on purpose, since that is its fault; the others name one
  // so that this refusal cannot hide theirs. The last two are in the right place but out of range,
  // and have to be refused for the value.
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
  // Starting at 40 with two levels to clear means 40 and then 41, which leaves 42 stored as the
  // next level. Checking both the report and the dump shows that the starting level was saved as
  // progress and not just used for this run.
  EXPECT_NE(r.out.find("level 40: cleared"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("level 41: cleared"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("stuck"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("summary: 2 levels cleared"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" per level)"), std::string::npos) << r.out;
  EXPECT_NE(run("--dump-prefs --profile " + dir.path()).out.find("level\tint\t42"),
            std::string::npos);
}

}  // namespace
