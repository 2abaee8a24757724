// Mixing one 60 Hz frame of 16 overlapping voices, with the output rendered
// (a device open) and without (headless). Goal: under 100 microseconds a
// frame rendered, well inside the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include "runtime/audio/Mixer.h"
#include "runtime/audio/synth.h"
#include "runtime/scene/Time.h"

namespace {

class NullOutput : public rt::AudioOutput {
 public:
  void submit(std::span<const float> samples) override { benchmark::DoNotOptimize(samples.data()); }
};

void mixSixteenVoices(benchmark::State& state) {
  bool rendering = state.range(0) != 0;
  NullOutput out;
  rt::Mixer mixer;
  if (rendering) mixer.setOutput(&out);
  // Looping, so the voice count stays at 16; odd lengths make them wrap mid-frame.
  for (int i = 0; i < 16; ++i) {
    auto samples =
        rt::synth::tone(rt::synth::Wave::Saw, 200.0f + 50.0f * float(i), 0.3f + 0.01f * float(i));
    rt::synth::normalize(samples, 0.3f);
    mixer.play(rt::AudioClip::create("v", std::move(samples)), 0.7f, true);
  }
  for (auto _ : state) mixer.advance(rt::Time::kFrameSeconds);
  state.counters["voices"] = double(mixer.voiceCount());
}
BENCHMARK(mixSixteenVoices)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
