// Levels 1 to 1000 on three seeds, played by the bot with a person's timing
// (each jump's tap up to 50 ms late) and no videos to continue with: every
// level must be cleared, none may get stuck. Each seed is one session from a
// fresh profile through all 1000 levels (so every level's tower is drawn
// anew), one case each so that ctest runs them side by side; each prints its
// deaths per level by band.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

constexpr int kFirstLevel = 1, kLastLevel = 1000;

struct Band {
  int from, to;
};
constexpr std::array<Band, 4> kBands{{{1, 99}, {100, 399}, {400, 699}, {700, 1000}}};

struct Session {
  std::map<int, int> cleared;  // clears by level
  std::map<int, int> failed;   // attempts ended by a death and a restart, by level
  std::vector<std::string> stuck;
  std::string summary;
  int exitCode = -1;
};

Session play(int seed, const std::string& profile) {
  std::string cmd = std::string(RINGRISE_EXE) +
                    " --headless --autoplay --tap-spread 50 --ads none --levels " +
                    std::to_string(kLastLevel - kFirstLevel + 1) + " --start-level " +
                    std::to_string(kFirstLevel) + " --seed " + std::to_string(seed) +
                    " --profile " + profile + " 2>&1";
  Session s;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return s;
  std::array<char, 512> line{};
  while (fgets(line.data(), int(line.size()), p)) {
    std::string text = line.data();
    int level = 0;
    char outcome[16] = {};
    if (std::sscanf(text.c_str(), "level %d: %15[a-z]", &level, outcome) == 2) {
      std::string o = outcome;
      if (o == "cleared") ++s.cleared[level];
      if (o == "failed") ++s.failed[level];
      if (o == "stuck") s.stuck.push_back(text);
    }
    if (text.rfind("summary:", 0) == 0) s.summary = text;
  }
  int status = pclose(p);
  s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

class FairPlaySoak : public ::testing::TestWithParam<int> {};

TEST_P(FairPlaySoak, LateTapsClearEveryLevelAndNoneGetsStuck) {
  const int seed = GetParam();
  test::TempFolder profile;
  Session s = play(seed, profile.path());
  for (const std::string& line : s.stuck) ADD_FAILURE() << "seed " << seed << ": " << line;
  EXPECT_EQ(s.exitCode, 0) << s.summary;
  EXPECT_NE(s.summary.find(std::to_string(kLastLevel - kFirstLevel + 1) + " levels cleared"),
            std::string::npos)
      << s.summary;
  for (int level = kFirstLevel; level <= kLastLevel; ++level)
    EXPECT_EQ(s.cleared[level], 1) << "seed " << seed << ", level " << level;
  int deaths = 0;
  std::printf("seed %d:", seed);
  for (Band band : kBands) {
    int died = 0;
    for (int level = band.from; level <= band.to; ++level) died += s.failed[level];
    deaths += died;
    std::printf(" levels %d-%d: %d deaths, %.3f per level;", band.from, band.to, died,
                double(died) / (band.to - band.from + 1));
  }
  std::printf("\n");
  // With no videos, each death is followed by a restart: one failed line each.
  EXPECT_NE(s.summary.find(", " + std::to_string(deaths) + " deaths"), std::string::npos)
      << s.summary;
}

INSTANTIATE_TEST_SUITE_P(Levels1To1000, FairPlaySoak, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& seed) {
                           return "Seed" + std::to_string(seed.param);
                         });

}  // namespace
