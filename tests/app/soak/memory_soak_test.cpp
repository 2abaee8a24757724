// A long headless session with the store and the rewards in use: the bot
// clears 200 levels and the process's memory stays flat once play has
// settled in (the peak of levels 150 to 200 within 5 % of levels 10 to 50).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

struct Session {
  std::map<int, long long> peakKbByLevel;  // the largest attempt of each level
  std::string summary;
  int exitCode = -1;
};

Session play(const std::string& profile, int levels) {
  std::string cmd = std::string(RINGRISE_EXE) +
                    " --headless --autoplay --shop --rewards --ads finish --seed 11"
                    " --memory-report --levels " +
                    std::to_string(levels) + " --profile " + profile + " 2>&1";
  Session s;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return s;
  std::array<char, 512> line{};
  while (fgets(line.data(), int(line.size()), p)) {
    std::string text = line.data();
    int level = 0;
    long long kb = 0;
    size_t at = text.find("peak memory ");
    if (std::sscanf(text.c_str(), "level %d:", &level) == 1 && at != std::string::npos &&
        std::sscanf(text.c_str() + at, "peak memory %lld KiB", &kb) == 1)
      s.peakKbByLevel[level] = std::max(s.peakKbByLevel[level], kb);
    if (text.rfind("summary:", 0) == 0) s.summary = text;
  }
  int status = pclose(p);
  s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

long long peakOf(const Session& s, int from, int to) {
  long long peak = 0;
  for (auto [level, kb] : s.peakKbByLevel)
    if (level >= from && level <= to) peak = std::max(peak, kb);
  return peak;
}

TEST(MemorySoak, TwoHundredLevelsKeepMemoryFlat) {
  test::TempFolder profile;
  Session s = play(profile.path(), 200);
  ASSERT_EQ(s.exitCode, 0) << s.summary;
  EXPECT_NE(s.summary.find("200 levels cleared"), std::string::npos) << s.summary;
  ASSERT_EQ(s.peakKbByLevel.size(), 200u);
  long long early = peakOf(s, 10, 50), late = peakOf(s, 150, 200);
  ASSERT_GT(early, 0) << "no memory figures: the system gives none";
  EXPECT_LE(double(late), double(early) * 1.05)
      << "levels 10-50 peaked at " << early << " KiB, levels 150-200 at " << late << " KiB";
}

}  // namespace
