// The game killed with SIGKILL at random moments while the bot plays, and
// restarted each time on the same profile, judged by what the player was
// shown (the bot's report on standard output): after each kill the profile
// opens, holds every level whose clear was reported, every ball reported as
// the player's and every coin already counted on the coin counter (less what
// the balls bought after that count cost), keeps every cooldown already
// reset, is never moved aside as damaged, and the next run starts on the
// level that follows. Headless and windowed (SDL's offscreen driver), with
// ads that never fill (so no interstitial saves anything) and with the store
// and the rewards in use.
//
// The kill moments and the game's seeds come from one seed, printed at the
// start; RINGRISE_CRASH_SEED=N runs the same draws again.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// What one run of the game printed, and how it ended.
struct Session {
  std::vector<std::string> lines;  // whole lines only
  bool exitedByItself = false;     // not by our kill
  int exitCode = -1;
  int signal = 0;
};

// Starts the game with `args` (stdout into a pipe, stderr dropped), reads
// its lines until `ms` milliseconds have passed or `stop` says so, kills it
// with SIGKILL, and reads what it had written before it died.
Session playAndKill(const std::vector<std::string>& args, bool offscreen, int ms,
                    const std::function<bool(const Session&)>& stop = {}) {
  Session run;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "no fork";
    return run;
  }
  if (pid == 0) {
    // The game goes with the test, should the test be stopped first (a
    // timeout): it would play on for ever.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(out[1], 1);
    dup2(devnull, 2);
    if (offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::vector<char*> argv{const_cast<char*>(RINGRISE_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(RINGRISE_EXE, argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string partial;
  auto take = [&](const char* data, ssize_t n) {
    partial.append(data, size_t(n));
    for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
      run.lines.push_back(partial.substr(0, end));
  };
  char buffer[4096];
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || (stop && stop(run))) break;
    pollfd p{out[0], POLLIN, 0};
    int ready = poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the game closed its output: it ended by itself
    take(buffer, n);
  }
  kill(pid, SIGKILL);
  // Whatever the game wrote before it died is still in the pipe.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) take(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitedByItself = WIFEXITED(status);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

// The profile as --dump-prefs prints it: key to value.
std::map<std::string, std::string> dumpPrefs(const std::string& profile) {
  Session dump = playAndKill({"--dump-prefs", "--profile", profile}, false, 30000);
  EXPECT_TRUE(dump.exitedByItself && dump.exitCode == 0) << "the profile must open";
  std::map<std::string, std::string> values;
  for (const std::string& line : dump.lines) {
    std::istringstream in(line);
    std::string key, kind, value;
    if (std::getline(in, key, '\t') && std::getline(in, kind, '\t') && std::getline(in, value))
      values[key] = value;
  }
  return values;
}

long long number(const std::map<std::string, std::string>& v, const std::string& key) {
  auto it = v.find(key);
  return it == v.end() || it->second.empty() ? 0 : std::stoll(it->second);
}

// The level the game plays next on this profile (a stored 0 is level 1).
int nextLevel(const std::map<std::string, std::string>& v) {
  return int(std::max(1LL, number(v, "level")));
}

// Everything the player has been shown so far, over all the runs on one
// profile, as the bot reported it.
struct Shown {
  int lastCleared = 0;  // the highest level reported cleared
  int clears = 0;
  std::set<std::string> balls;       // reported as the player's
  std::optional<long long> counter;  // the coin counter's last value
  long long spentSinceCounter = 0;   // paid for balls reported after it

  // Takes in one run's lines; the first level it reported (cleared, with
  // `clearedOnly`), if any.
  std::optional<int> read(const std::vector<std::string>& lines, bool clearedOnly = false) {
    std::optional<int> first;
    for (const std::string& line : lines) {
      int level = 0, price = 0;
      long long coins = 0;
      char word[16] = {}, ball[16] = {};
      if (std::sscanf(line.c_str(), "level %d: %15[a-z]", &level, word) == 2) {
        if (!first && (!clearedOnly || std::string(word) == "cleared")) first = level;
        if (std::string(word) == "cleared") {
          lastCleared = std::max(lastCleared, level);
          ++clears;
        }
      } else if (std::sscanf(line.c_str(), "coins %lld", &coins) == 1) {
        counter = coins;
        spentSinceCounter = 0;
      } else if (std::sscanf(line.c_str(), "ball %15[a-z0-9]: bought for %d coins", ball, &price) ==
                 2) {
        balls.insert(ball);
        spentSinceCounter += price;
      } else if (std::sscanf(line.c_str(), "ball %15[a-z0-9]: %15[a-z]", ball, word) == 2) {
        balls.insert(ball);
      }
    }
    return first;
  }
};

const char* const kCooldowns[] = {"SPIN_NEXT_DAILY_REWARD_TIME", "OVARO_NEXT_DAILY_REWARD_TIME",
                                  "Ad_TimeSpan_TIME", "BALLAD_NEXT_DAILY_REWARD_TIME",
                                  "_NEXT_DAILY_REWARD_TIME"};

// The profile after a kill against everything shown up to it.
void expectKept(const std::map<std::string, std::string>& now,
                const std::map<std::string, std::string>& before, const Shown& shown) {
  EXPECT_GE(nextLevel(now), shown.lastCleared + 1) << "a level reported cleared was lost";
  for (const std::string& ball : shown.balls) {
    auto it = now.find(ball);
    EXPECT_TRUE(it != now.end() && it->second == "isAvailable")
        << ball << " was reported, then lost";
  }
  if (shown.counter) {
    EXPECT_GE(number(now, "coin"), *shown.counter - shown.spentSinceCounter)
        << "the counter showed " << *shown.counter << ", and balls for " << shown.spentSinceCounter
        << " coins were bought since";
  }
  EXPECT_GE(number(now, "highScore"), number(before, "highScore"));
  for (const char* key : kCooldowns)
    if (before.count(key)) {
      // A later stored time is a larger signed value: a reset never goes back.
      EXPECT_TRUE(now.count(key)) << key;
      EXPECT_GE(number(now, key), number(before, key)) << key;
    }
}

uint64_t crashSeed() {
  static const uint64_t seed = [] {
    const char* given = std::getenv("RINGRISE_CRASH_SEED");
    uint64_t s = given && *given ? std::strtoull(given, nullptr, 10) : std::random_device{}();
    std::printf("crash test seed %llu (rerun with RINGRISE_CRASH_SEED=%llu)\n",
                (unsigned long long)s, (unsigned long long)s);
    return s;
  }();
  return seed;
}

// A report that the first kill of a kind waits for, and comes right after.
enum class FirstKill {
  AtRandom,
  AfterAClear,          // a level reported cleared
  AfterCounterChanged,  // the coin counter's second value (the daily gift pays at once)
};

struct Kind {
  const char* name;
  bool windowed;
  std::vector<std::string> options;  // after --autoplay --levels 100000
  FirstKill first;
};

// Whether a run's lines hold the report its first kill waits for.
bool holdsReport(FirstKill first, const std::vector<std::string>& lines) {
  if (first == FirstKill::AfterAClear) return Shown().read(lines, true).has_value();
  int counters = 0;
  for (const std::string& line : lines) counters += line.rfind("coins ", 0) == 0;
  return first == FirstKill::AfterCounterChanged && counters >= 2;
}

// A case's name, not its bytes, in test listings.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class Crash : public ::testing::TestWithParam<Kind> {};

TEST_P(Crash, WhatThePlayerWasShownSurvivesKillsAtRandomMoments) {
  const Kind& kind = GetParam();
  const uint64_t seed = crashSeed() + std::hash<std::string>{}(kind.name);
  SCOPED_TRACE("RINGRISE_CRASH_SEED=" + std::to_string(crashSeed()));
  std::mt19937_64 random(seed);
  // A headless bot clears tens of levels a second; a windowed one plays at
  // the display's pace, a level in some twenty seconds, so every fifth
  // windowed kill comes late enough for a clear to be reported before it.
  std::uniform_int_distribution<int> delay(kind.windowed ? 500 : 10,
                                           kind.windowed ? WINDOWED_MAX_MS : 400);
  std::uniform_int_distribution<int> lateDelay(25000, 45000);
  std::uniform_int_distribution<int> gameSeed(1, 1000000);

  test::TempFolder dir;
  const std::string profile = dir / "profile";
  std::map<std::string, std::string> before;
  Shown shown;
  int firstLevelsChecked = 0;
  // The first kill, where the kind has one to wait for, comes right after
  // a report: a clear headless (so even a slow build has one judged), the
  // daily gift's coins on a fresh profile in a window (the gift is not
  // ready again in later runs).
  const bool waits = kind.first != FirstKill::AtRandom;
  const int kills = KILLS + (waits ? 1 : 0);
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    std::vector<std::string> args{
        "--autoplay", "--levels", "100000", "--seed", std::to_string(gameSeed(random)),
        "--profile",  profile};
    if (!kind.windowed) args.insert(args.begin(), "--headless");
    args.insert(args.end(), kind.options.begin(), kind.options.end());
    Session run;
    if (waits && k == 0) {
      run = playAndKill(args, kind.windowed, 60000,
                        [&kind](const Session& r) { return holdsReport(kind.first, r.lines); });
    } else {
      run = playAndKill(args, kind.windowed,
                        kind.windowed && k % 5 == 4 ? lateDelay(random) : delay(random));
    }
    if (kind.windowed && k == 0 && run.exitedByItself && run.exitCode == 1 && run.lines.empty())
      GTEST_SKIP() << "no offscreen OpenGL ES context";
    ASSERT_FALSE(run.exitedByItself) << "the game ended by itself, exit code " << run.exitCode;
    ASSERT_EQ(run.signal, SIGKILL) << "the game died of another signal";
    if (waits && k == 0) {
      EXPECT_TRUE(holdsReport(kind.first, run.lines)) << "the report waited for never came";
    }

    std::optional<int> first = shown.read(run.lines);
    if (first) {
      EXPECT_EQ(*first, nextLevel(before)) << "the run did not start where the last one stopped";
      ++firstLevelsChecked;
    }
    std::map<std::string, std::string> now = dumpPrefs(profile);
    expectKept(now, before, shown);
    before = now;
  }
  for (auto& entry : std::filesystem::directory_iterator(profile))
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
        << "moved aside: " << entry.path();
  std::printf("%s: %d kills; %d clears reported, up to level %d; %zu balls; last counter %lld\n",
              kind.name, kills, shown.clears, shown.lastCleared, shown.balls.size(),
              shown.counter.value_or(-1));
  // Not a vacuous pass: the bot got as far as the coin counter (headless,
  // and windowed with late kills, through levels).
  EXPECT_TRUE(shown.counter) << "no run showed the coin counter";
  if (!kind.windowed || kills >= 5) {
    EXPECT_GT(shown.clears, 0);
    EXPECT_GT(firstLevelsChecked, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Crash,
    ::testing::Values(Kind{"HeadlessNoAds", false, {"--ads", "none"}, FirstKill::AfterAClear},
                      Kind{"HeadlessStoreAndRewards",
                           false,
                           {"--shop", "--rewards", "--ads", "finish"},
                           FirstKill::AfterAClear},
                      Kind{"WindowedNoAds", true, {"--ads", "none"}, FirstKill::AtRandom},
                      Kind{"WindowedStoreAndRewards",
                           true,
                           {"--shop", "--rewards", "--ads", "finish"},
                           FirstKill::AfterCounterChanged}),
    // The kill count in the name keeps the short and the soak runs' cases
    // apart (ctest's labels go by name).
    [](const ::testing::TestParamInfo<Kind>& kind) {
      return std::string(kind.param.name) + "_" + std::to_string(KILLS) + "Kills";
    });

#if !CRASH_SOAK
// The session of the report that found the missing commit: 20 levels
// reported cleared, then a kill; the profile shows at least those levels.
TEST(Crash, TwentyReportedClearsSurviveAKill) {
  test::TempFolder dir;
  const std::string profile = dir / "P";
  Shown shown;
  Session run = playAndKill({"--headless", "--autoplay", "--levels", "100000", "--ads", "none",
                             "--seed", "5", "--profile", profile},
                            false, 60000, [](const Session& r) {
                              Shown counted;
                              counted.read(r.lines);
                              return counted.clears >= 20;
                            });
  ASSERT_FALSE(run.exitedByItself) << "exit code " << run.exitCode;
  shown.read(run.lines);
  ASSERT_GE(shown.clears, 20) << "20 clears were not reported within a minute";
  std::map<std::string, std::string> now = dumpPrefs(profile);
  EXPECT_GE(number(now, "level"), shown.lastCleared + 1);
  EXPECT_GE(number(now, "level"), 21);
  expectKept(now, {}, shown);
}
#endif

}  // namespace
