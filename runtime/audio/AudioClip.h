// AudioClip: a named, immutable piece of mono PCM at the runtime's one sample
// rate. Clips are made once (synthesised at start-up) and shared by every
// source and voice that plays them through std::shared_ptr<const AudioClip>.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rt {

class AudioClip {
 public:
  // Every clip, the mixer and the output device run at this rate, so nothing
  // is ever resampled. 48000 Hz gives exactly 800 samples per 60 Hz frame.
  static constexpr int kSampleRate = 48000;

  // Non-finite samples (NaN, infinities) are replaced by silence so that one
  // bad value cannot poison the whole mix.
  AudioClip(std::string name, std::vector<float> samples);

  static std::shared_ptr<const AudioClip> create(std::string name, std::vector<float> samples);

  const std::string& name() const { return name_; }
  std::span<const float> samples() const { return samples_; }
  size_t sampleCount() const { return samples_.size(); }
  double lengthSeconds() const { return double(samples_.size()) / kSampleRate; }
  bool empty() const { return samples_.empty(); }

 private:
  std::string name_;
  std::vector<float> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace rt
