// The runtime's own cost of one frame: 2,000 objects, each with a behaviour
// that does a little per-frame work (goal: median at most 100 microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "runtime/scene/World.h"
#include "bench/bench_stats.h"

namespace {

// The least per-frame work a behaviour can do: what is measured is the
// runtime's own cost of calling it.
struct Counter : rt::Behaviour {
  int frames = 0;
  void update() override { ++frames; }
};
// A behaviour that turns its object every frame, as the rings do.
struct Spinner : rt::Behaviour {
  void update() override { transform().rotate({0, 1, 0}, 1.5f); }
};

template <class B>
void frameWith2000Behaviours(benchmark::State& state) {
  rt::World world;
  for (int i = 0; i < 2000; ++i) {
    rt::SceneObject& parent = world.createObject("ring");
    world.createObject("piece", &parent).addComponent<B>();
  }
  world.frame();
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    world.frame();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  bench::reportTimes(state, us, "us");
}
BENCHMARK(frameWith2000Behaviours<Counter>)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameWith2000Behaviours<Spinner>)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
