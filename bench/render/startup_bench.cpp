// Start-up: process start to a frame, with a window on SDL's offscreen video
// driver (Mesa's software rasteriser, two threads), as a player launching
// the game sees it, or headless. The harness starts the real binary with
// --exit-after-first-frame or --exit-at-home and times until it reports the
// frame.
//
// Each start is timed cold and warm. Cold is a first launch: an empty shader
// cache for the driver (MESA_SHADER_CACHE_DIR, a new folder each time) and a
// new profile. Warm keeps both from the launch before (a folder of the
// benchmark's own, filled by one launch first).
//
// Goals (counter median_ms): the first frame within 120 ms cold and 80 ms
// warm (the game's loading scene; the runtime's demo scene, every widget
// and effect, for comparison); the home screen, through the loading scene,
// within 150 ms warm with a window and 30 ms headless.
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
double timeToFirstFrame(const std::vector<std::string>& args, const fs::path& shaderCache) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);

  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=2",
                                  "MESA_SHADER_CACHE_DIR=" + shaderCache.string()};
  auto ours = [](const char* e) {
    for (const char* name : {"SDL_VIDEODRIVER=", "LP_NUM_THREADS=", "MESA_SHADER_CACHE_DIR=",
                             "MESA_SHADER_CACHE_DISABLE=", "MESA_GLSL_CACHE_DISABLE="})
      if (std::strncmp(e, name, std::strlen(name)) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!ours(*e)) env.push_back(*e);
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

enum class Start { kCold, kWarm };

void startUp(benchmark::State& state, std::vector<std::string> args, Start start) {
  const fs::path root = fs::temp_directory_path() / ("ringrise-startup-" + std::to_string(getpid()));
  const fs::path profile = root / "profile", cache = root / "shader-cache";
  fs::remove_all(root);
  args.insert(args.end(), {"--seed", "1", "--profile", profile.string()});
  // Warm: one launch fills the shader cache and makes the profile first.
  auto fresh = [&] {
    fs::remove_all(root);
    fs::create_directories(profile);
    fs::create_directories(cache);
  };
  fresh();
  if (start == Start::kWarm) timeToFirstFrame(args, cache);
  std::vector<double> ms;
  for (auto _ : state) {
    if (start == Start::kCold) {
      state.PauseTiming();
      fresh();
      state.ResumeTiming();
    }
    double s = timeToFirstFrame(args, cache);
    if (s < 0) {
      state.SkipWithError("the game did not show a frame (no GL, or it failed to start)");
      break;
    }
    state.SetIterationTime(s);
    ms.push_back(s * 1000);
  }
  fs::remove_all(root);
  bench::reportTimes(state, ms, "ms");
}

void BM_StartUpToFirstFrame_Game(benchmark::State& state, Start start) {
  startUp(state, {"--exit-after-first-frame"}, start);
}
void BM_StartUpToFirstFrame_Demo(benchmark::State& state, Start start) {
  startUp(state, {"--exit-after-first-frame", "--demo"}, start);
}
// Through the loading scene to the home screen's first frame, with a window
// and headless (no GL at all).
void BM_StartUpToHome_Windowed(benchmark::State& state, Start start) {
  startUp(state, {"--exit-at-home"}, start);
}
void BM_StartUpToHome_Headless(benchmark::State& state, Start start) {
  startUp(state, {"--exit-at-home", "--headless"}, start);
}
#define STARTUP(name)                                                                          \
  BENCHMARK_CAPTURE(name, cold, Start::kCold)                                                  \
      ->UseManualTime()                                                                        \
      ->Unit(benchmark::kMillisecond)                                                          \
      ->Iterations(15);                                                                        \
  BENCHMARK_CAPTURE(name, warm, Start::kWarm)                                                  \
      ->UseManualTime()                                                                        \
      ->Unit(benchmark::kMillisecond)                                                          \
      ->Iterations(15)
STARTUP(BM_StartUpToFirstFrame_Game);
STARTUP(BM_StartUpToFirstFrame_Demo);
STARTUP(BM_StartUpToHome_Windowed);
STARTUP(BM_StartUpToHome_Headless);

}  // namespace

BENCHMARK_MAIN();
