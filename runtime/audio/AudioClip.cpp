#include "runtime/audio/AudioClip.h"

#include <cmath>

namespace rt {

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), samples_(std::move(samples)) {
  for (float& s : samples_)
    if (!std::isfinite(s)) s = 0.0f;
}

std::shared_ptr<const AudioClip> AudioClip::create(std::string name, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
}

}  // namespace rt
