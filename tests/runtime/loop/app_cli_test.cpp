// The ringrise executable as a user runs it: exit codes and messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Starts the game binary as a separate process through a shell pipe and judges it only by its exit
// code and printed text. The fixture gives each test a profile folder of its own, which outlives
// the single runs inside that test. A later run can therefore read back, with --dump-prefs, what
// an earlier one stored.
struct Result {
  int code = -1;
  std::string output;  // stdout and stderr together
};

// Runs the game binary with fixed arguments (no shell input from outside).
Result run(const std::string& arguments) {
  // The quotes keep a path with spaces in one piece; popen reads stdout only, so 2>&1 is what
  // brings the error messages into the output.
  std::string command = std::string("'") + RINGRISE_BINARY + "' " + arguments + " 2>&1";
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), int(buffer.size()), pipe)) r.output += buffer.data();
  // pclose waits for the process and returns a wait status, not the exit code: on Linux an exit
  // with 2 arrives as 512. Without a normal exit the code stays -1, which no test accepts.
  int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class AppCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keep tests that run at the same time out of each other's profiles.
    profile = fs::temp_directory_path() / ("ringrise-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(profile);
  }
  void TearDown() override { fs::remove_all(profile); }
  std::string profileArg() const { return "--profile '" + profile.string() + "'"; }
  fs::path profile;
};

TEST_F(AppCli, HeadlessFramesRunAndExitCleanly) {
  // The empty entry adds no scene option, and its run starts on the profile the --demo run left.
  for (const char* scene : {"--demo", ""}) {
    Result r = run(std::string("--headless --frames 120 --seed 3 ") + scene + " " + profileArg());
    EXPECT_EQ(r.code, 0) << scene << "\n" << r.output;
  }
}

// The start-up measurements stop after the loading scene's first frame, or
// after the home screen's: only the play scene writes the first level.
TEST_F(AppCli, StartUpMeasurementsStopAtTheirFrame) {
  Result first = run("--headless --exit-after-first-frame --seed 3 " + profileArg());
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_NE(first.output.find("frame done"), std::string::npos) << first.output;
  Result dump = run("--dump-prefs " + profileArg());
  EXPECT_EQ(dump.output.find("level\t"), std::string::npos) << dump.output;

  Result home = run("--headless --exit-at-home --seed 3 " + profileArg());
  ASSERT_EQ(home.code, 0) << home.output;
  EXPECT_NE(home.output.find("frame done"), std::string::npos) << home.output;
  // Same profile as before, so the level found now was written by the second run.
  dump = run("--dump-prefs " + profileArg());
  EXPECT_NE(dump.output.find("level\tint\t1"), std::string::npos) << dump.output;
}

TEST_F(AppCli, BadOptionsGiveOneClearMessageAndExitCode2) {
  const char* cases[] = {"--frames -3",          "--frames lots",           "--no-such-option",
                         "--screenshot",         "--window-size 10x10",    "--window-size wide",
                         "--window-size 800x600x2"};
  for (const char* args : cases) {
    Result r = run(std::string(args) + " " + profileArg());
    EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find("ringrise: "), std::string::npos) << args << "\n" << r.output;
    // Counts line ends: a message of two lines passes, a longer usage text fails.
    EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 2) << args << "\n" << r.output;
  }
}

TEST_F(AppCli, AScreenshotNeedsNoDisplay) {
  fs::path png = profile / "shot.png";
  Result r = run("--demo --frames 5 --screenshot '" + png.string() + "' " + profileArg());
  // Only a failure that mentions OpenGL ES skips, and the skip leaves the test here; other
  // failures reach the assertion below.
  if (r.code != 0 && r.output.find("OpenGL ES") != std::string::npos)
    GTEST_SKIP() << "no offscreen OpenGL ES context: " << r.output;
  ASSERT_EQ(r.code, 0) << r.output;
  ASSERT_TRUE(fs::exists(png));
  EXPECT_GT(fs::file_size(png), 10000u);

  // An unwritable target is refused before the session, naming the file.
  r = run("--demo --frames 1 --screenshot '" + (profile / "missing" / "x.png").string() + "' " + profileArg());
  // The folder "missing" is never created, so the file cannot be opened there.
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("cannot write the screenshot"), std::string::npos) << r.output;
}

}  // namespace
