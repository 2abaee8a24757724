// Start-up: process start to a frame, with a window on SDL's offscreen video
// driver (Mesa's software rasteriser, two threads), as a player launching
// the game sees it, or headless. The harness starts the real binary with
// --exit-after-first-frame or --exit-at-home and times until it reports the
// frame.
//
// Goals (counter median_ms): the first frame within 120 ms (the game's
// loading scene; the runtime's demo scene, every widget and effect, for
// comparison); the home screen, through the loading scene, within 150 ms
// with a window and 30 ms headless.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "bench/bench_stats.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Seconds from spawning the binary to its "frame presented" line, or
// a negative value when it failed.
double timeToFirstFrame(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);

  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=2"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) && std::strncmp(*e, "LP_NUM_THREADS=", 15)) env.push_back(*e);
  std::vector<char*> envp, argv;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {RINGRISE_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& s : all) argv.push_back(s.data());
  argv.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, RINGRISE_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  std::string seen;
  char buffer[256];
  double seconds = -1;
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, size_t(n));
    if (seen.find("frame presented") != std::string::npos ||
        seen.find("frame done") != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds;
}

void startUp(benchmark::State& state, std::vector<std::string> args) {
  fs::path profile = fs::temp_directory_path() / ("ringrise-startup-" + std::to_string(getpid()));
  fs::create_directories(profile);
  args.insert(args.end(), {"--seed", "1", "--profile", profile.string()});
  timeToFirstFrame(args);  // the first launch fills the driver's shader cache
  std::vector<double> ms;
  for (auto _ : state) {
    double s = timeToFirstFrame(args);
    if (s < 0) {
      state.SkipWithError("the game did not show a frame (no GL, or it failed to start)");
      break;
    }
    state.SetIterationTime(s);
    ms.push_back(s * 1000);
  }
  fs::remove_all(profile);
  bench::reportTimes(state, ms, "ms");
}

void BM_StartUpToFirstFrame_Game(benchmark::State& state) {
  startUp(state, {"--exit-after-first-frame"});
}
void BM_StartUpToFirstFrame_Demo(benchmark::State& state) {
  startUp(state, {"--exit-after-first-frame", "--demo"});
}
// Through the loading scene to the home screen's first frame, with a window
// and headless (no GL at all).
void BM_StartUpToHome_Windowed(benchmark::State& state) { startUp(state, {"--exit-at-home"}); }
void BM_StartUpToHome_Headless(benchmark::State& state) {
  startUp(state, {"--exit-at-home", "--headless"});
}
BENCHMARK(BM_StartUpToFirstFrame_Game)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartUpToFirstFrame_Demo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartUpToHome_Windowed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartUpToHome_Headless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
