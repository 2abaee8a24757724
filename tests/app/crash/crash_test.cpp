// The game killed with SIGKILL at random moments while the bot plays, and
// restarted each time on the same profile: the profile always opens, never
// loses a cleared level, coins already paid or a cooldown already reset, and
// is never moved aside as damaged.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tests/runtime/platform/temp_folder.h"

namespace {

std::map<std::string, std::string> dumpPrefs(const std::string& profile) {
  std::string cmd = std::string(RINGRISE_EXE) + " --dump-prefs --profile " + profile + " 2>&1";
  std::map<std::string, std::string> values;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return values;
  std::array<char, 4096> line{};
  while (fgets(line.data(), int(line.size()), p)) {
    std::istringstream in(line.data());
    std::string key, kind, value;
    if (std::getline(in, key, '\t') && std::getline(in, kind, '\t') && std::getline(in, value))
      values[key] = value;
  }
  EXPECT_EQ(pclose(p), 0) << "the profile must open";
  return values;
}

long long number(const std::map<std::string, std::string>& v, const std::string& key) {
  auto it = v.find(key);
  return it == v.end() || it->second.empty() ? 0 : std::stoll(it->second);
}

// Starts the bot on the profile and kills it after `ms` milliseconds.
void playAndKill(const std::string& profile, int seed, int ms) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string s = std::to_string(seed);
    execl(RINGRISE_EXE, RINGRISE_EXE, "--headless", "--autoplay", "--levels", "100000", "--ads",
          "finish", "--rewards", "--seed", s.c_str(), "--profile", profile.c_str(), nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST(Crash, ProgressSurvivesKillsAtRandomMoments) {
  test::TempFolder dir;
  std::string profile = dir / "profile";
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delay(30, 600);
  std::map<std::string, std::string> before;
  const char* cooldowns[] = {"SPIN_NEXT_DAILY_REWARD_TIME", "OVARO_NEXT_DAILY_REWARD_TIME",
                             "Ad_TimeSpan_TIME", "BALLAD_NEXT_DAILY_REWARD_TIME",
                             "_NEXT_DAILY_REWARD_TIME"};
  for (int k = 0; k < KILLS; ++k) {
    playAndKill(profile, k + 1, delay(random));
    auto now = dumpPrefs(profile);
    EXPECT_GE(number(now, "level"), number(before, "level")) << "kill " << k;
    EXPECT_GE(number(now, "coin"), number(before, "coin")) << "kill " << k;
    EXPECT_GE(number(now, "highScore"), number(before, "highScore")) << "kill " << k;
    for (const char* key : cooldowns)
      if (before.count(key)) {
        // A later stored time is a larger signed value: a reset never goes back.
        EXPECT_TRUE(now.count(key)) << key;
        EXPECT_GE(number(now, key), number(before, key)) << key << " kill " << k;
      }
    before = now;
  }
  EXPECT_GE(number(before, "level"), 1);
  for (auto& entry : std::filesystem::directory_iterator(profile))
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
        << "moved aside: " << entry.path();
}

}  // namespace
