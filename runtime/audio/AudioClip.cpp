/*
 * Builds clips either from ready samples or from a function that is run at most once, on first
 * need. Both ways pass through the same cleaning of non-finite values.
 */
#include "runtime/audio/AudioClip.h"

#include <cmath>

namespace rt {

namespace {
void silenceNonFinite(std::vector<float>& samples) {
  for (float& s : samples)
    if (!std::isfinite(s)) s = 0.0f;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), samples_(std::move(samples)) {
  silenceNonFinite(samples_);
}

AudioClip::AudioClip(std::string name, Maker make)
    : name_(std::move(name)), deferred_(true), make_(std::move(make)) {}

std::shared_ptr<const AudioClip> AudioClip::create(std::string name, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::deferred(std::string name, Maker make) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(make));
}

const std::vector<float>& AudioClip::made() const {
  if (deferred_) {
    // Threads arriving during the making wait here, then all read the same finished samples.
    std::call_once(madeOnce_, [this] {
      if (make_) samples_ = make_();
      silenceNonFinite(samples_);
      make_ = nullptr;  // what it captured is no longer needed
      madeOn_ = std::this_thread::get_id();
      // Stored last with release order, so a thread that sees isMade() true also sees samples_ and
      // madeOn_ complete.
      isMade_.store(true, std::memory_order_release);
    });
  }
  return samples_;
}

}  // namespace rt
