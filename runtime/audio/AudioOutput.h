// AudioOutput: where the mixer sends the samples of each advanced interval
// (the SDL device backend, or a test's capture). Called on the main loop; an
// implementation must never block it and drops audio rather than stall.
#pragma once

#include <span>

namespace rt {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Mono float samples at AudioClip::kSampleRate, already limited to [-1, 1].
  virtual void submit(std::span<const float> samples) = 0;
};

}  // namespace rt
