// The profile databases' costs on the game's paths: a frame's write and commit, a
// cooldown's save, opening a full profile and the services database (each with the full
// integrity check and the write probe), and the rare salvage of a damaged profile. Each
// benchmark times every iteration and reports the median and the 99th percentile in
// microseconds (goals in bench/goals.txt: write+commit median <= 20 us and p99 <= 60 us,
// save median <= 300 us, open with 60 keys and open of the services <= 1 ms, salvage
// <= 20 ms).
// The profile lives under the system temporary folder (TMPDIR), so run it on the kind
// of disk a player has.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/platform/LocalGameServices.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/platform/ProfileDatabase.h"
#include "runtime/scene/Log.h"
#include "runtime/scene/World.h"

namespace {

using Clock = std::chrono::steady_clock;

class ProfileFolder {
 public:
  ProfileFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ringrise-bench-XXXXXX");
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ProfileFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The keys of a player well into the game: 60 of them, of all three kinds.
void fillProfile(rt::PrefStore& store) {
  store.setInt("level", 57);
  store.setInt("highScore", 18250);
  store.setInt("coin", 2330);
  store.setInt("requiredCoin", 1300);
  store.setString("currentBall", "ball12");
  store.setFloat("chestFill", 60.0f);
  store.setInt("chstReward", 4);
  store.setInt("tast4Require", 2);
  store.setInt("r_game", 31);
  store.setString("afdsa", "gbdds");
  store.setString("allBallIsAvailable", "");
  for (const char* key :
       {"_NEXT_DAILY_REWARD_TIME", "BALLAD_NEXT_DAILY_REWARD_TIME", "SPIN_NEXT_DAILY_REWARD_TIME",
        "Ad_TimeSpan_TIME", "OVARO_NEXT_DAILY_REWARD_TIME"}) {
    store.setString(key, "5249212345678901234");
  }
  for (int n = 1; n <= 36; ++n) store.setString("ball" + std::to_string(n), "isAvailable");
  for (int n = 10; n <= 17; ++n) store.setInt("ball" + std::to_string(n) + "Ad", n % 3);
  store.commit();
}

std::unique_ptr<rt::PrefStore> openOrFail(const ProfileFolder& folder, rt::Log& log,
                                          benchmark::State& state) {
  std::string error;
  auto store = rt::PrefStore::open(folder.path(), log, &error);
  if (!store) state.SkipWithError(error.c_str());
  return store;
}

// Sets median_us and p99_us from per-iteration times.
void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, size_t(q * micros.size()))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}

template <typename Step>
void timeEach(benchmark::State& state, Step step) {
  std::vector<double> micros;
  micros.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    auto start = Clock::now();
    step();
    auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
  }
  reportPercentiles(state, micros);
}

// One frame that earned a coin: read-modify-write of the balance, then the frame's commit.
void BM_WriteAndCommit(benchmark::State& state) {
  ProfileFolder folder;
  rt::Log log;
  auto store = openOrFail(folder, log, state);
  if (!store) return;
  fillProfile(*store);
  timeEach(state, [&] {
    store->setInt("coin", store->getInt("coin") + 1);
    store->commit();
  });
}
BENCHMARK(BM_WriteAndCommit)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

// A cooldown restart: write the next reward time, then save.
void BM_WriteAndSave(benchmark::State& state) {
  ProfileFolder folder;
  rt::Log log;
  auto store = openOrFail(folder, log, state);
  if (!store) return;
  fillProfile(*store);
  long long time = 5249212345678901234LL;
  timeEach(state, [&] {
    store->setString("SPIN_NEXT_DAILY_REWARD_TIME", std::to_string(++time));
    store->save();
  });
}
BENCHMARK(BM_WriteAndSave)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Game start: open a profile of 60 keys that the last session closed normally.
void BM_OpenProfile60Keys(benchmark::State& state) {
  ProfileFolder folder;
  rt::Log log;
  {
    auto store = openOrFail(folder, log, state);
    if (!store) return;
    fillProfile(*store);
    if (store->dump().size() != 60) state.SkipWithError("the profile does not hold 60 keys");
  }
  std::vector<double> micros;
  for (auto _ : state) {
    std::string error;
    auto start = Clock::now();
    auto store = rt::PrefStore::open(folder.path(), log, &error);
    auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (!store) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(store->getInt("level"));
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
  }
  reportPercentiles(state, micros);
}
BENCHMARK(BM_OpenProfile60Keys)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Game start: the services database of a player with 40 boards and 10 achievements.
void BM_OpenServices50Rows(benchmark::State& state) {
  ProfileFolder folder;
  std::string path = folder.path() + "/" + rt::LocalGameServices::kFileName;
  {
    rt::World world;
    rt::LocalGameServices services(world, path);
    for (int i = 0; i < 40; ++i) services.reportScore("leaderboard_" + std::to_string(i), 100 * i);
    for (int i = 0; i < 10; ++i) services.unlockAchievement("level_" + std::to_string(10 * i));
  }
  rt::Log log;
  std::vector<double> micros;
  for (auto _ : state) {
    std::string error;
    auto start = Clock::now();
    auto db = rt::ProfileDatabase::open(path, rt::LocalGameServices::databaseLayout(), log, &error);
    auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (!db || db->outcome() != rt::ProfileDatabase::Outcome::Opened) {
      state.SkipWithError(db ? "the services database did not open whole" : error.c_str());
      break;
    }
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
  }
  reportPercentiles(state, micros);
}
BENCHMARK(BM_OpenServices50Rows)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The rare start on a damaged profile: 60 keys, two of them out of key order, read,
// merged, written into a fresh synced file, and the damaged one moved aside.
void BM_SalvageProfile60Keys(benchmark::State& state) {
  ProfileFolder folder;
  rt::Log log;
  log.setEchoToStderr(false);
  std::string path = folder.path() + "/prefs.db";
  {
    auto store = openOrFail(folder, log, state);
    if (!store) return;
    fillProfile(*store);
  }
  std::stringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  std::string damaged = content.str();
  // Swaps the first two cell pointers of the rows' page (page 2, a leaf).
  std::swap(damaged[4096 + 8], damaged[4096 + 10]);
  std::swap(damaged[4096 + 9], damaged[4096 + 11]);
  std::vector<double> micros;
  for (auto _ : state) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      std::filesystem::remove(entry.path(), ec);
    std::ofstream(path, std::ios::binary) << damaged;
    std::string error;
    auto start = Clock::now();
    auto store = rt::PrefStore::open(folder.path(), log, &error);
    auto elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (!store || store->openReport().valuesKept != 60) {
      state.SkipWithError(store ? "the salvage did not keep the 60 keys" : error.c_str());
      break;
    }
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
  }
  reportPercentiles(state, micros);
}
BENCHMARK(BM_SalvageProfile60Keys)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
