// The bot in a window (SDL's offscreen driver) plays through the window's
// own input at the display's pace, and ends by itself after its levels. Its
// taps reach the game in the very frames the headless bot's do, so with one
// seed the two sessions report the same lines and keep the same progress; a
// tap lost, doubled or a frame late would change the jumps and the scores.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

struct Outcome {
  std::string out;
  int code = -1;
};

Outcome run(const std::string& environment, const std::string& arguments) {
  std::string cmd = environment + " '" + RINGRISE_EXE + "' " + arguments + " 2>/dev/null";
  Outcome o;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return o;
  std::array<char, 512> line{};
  while (fgets(line.data(), int(line.size()), p)) o.out += line.data();
  int status = pclose(p);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// The stored progress without the wall-clock cooldowns, which differ
// between two sessions played at different times.
std::string progressOf(const std::string& profile) {
  std::string all = run("", "--dump-prefs --profile " + profile).out, kept;
  for (size_t at = 0, end; at < all.size(); at = end + 1) {
    end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    if (line.find("_TIME\t") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

TEST(WindowedBot, PlaysTheHeadlessSessionThroughTheWindowsInput) {
  test::TempFolder dir;
  const std::string session = "--autoplay --levels 2 --ads none --seed 5 --profile ";
  Outcome headless = run("", "--headless " + session + (dir / "headless"));
  ASSERT_EQ(headless.code, 0) << headless.out;
  Outcome windowed =
      run("SDL_VIDEODRIVER=offscreen", "--window-size 540x960 " + session + (dir / "windowed"));
  if (windowed.code == 1 && windowed.out.empty()) GTEST_SKIP() << "no offscreen OpenGL ES context";
  ASSERT_EQ(windowed.code, 0) << windowed.out;
  EXPECT_NE(windowed.out.find("summary: 2 levels cleared"), std::string::npos) << windowed.out;
  EXPECT_EQ(windowed.out, headless.out);
  EXPECT_EQ(progressOf(dir / "windowed"), progressOf(dir / "headless"));
}

}  // namespace
