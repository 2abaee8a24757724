// AudioClip: a named, immutable piece of mono PCM at the runtime's one sample
// rate. Clips are shared by every source and voice that plays them through
// std::shared_ptr<const AudioClip>.
//
// A clip can be deferred: its samples are made by a function the first time
// anything reads them (a voice starting, its length asked), or ahead of
// that by make() on any thread (the AudioSystem's helper does it in a
// window, so that no game frame synthesises). Synthesised clips cost
// nothing at start-up that way, and one that is never played is never made.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace rt {

class AudioClip {
 public:
  // Every clip, the mixer and the output device run at this rate, so nothing
  // is ever resampled. 48000 Hz gives exactly 800 samples per 60 Hz frame.
  static constexpr int kSampleRate = 48000;

  using Maker = std::function<std::vector<float>()>;

  // Non-finite samples (NaN, infinities) are replaced by silence so that one
  // bad value cannot poison the whole mix.
  AudioClip(std::string name, std::vector<float> samples);
  AudioClip(std::string name, Maker make);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  static std::shared_ptr<const AudioClip> create(std::string name, std::vector<float> samples);
  static std::shared_ptr<const AudioClip> deferred(std::string name, Maker make);

  const std::string& name() const { return name_; }
  std::span<const float> samples() const { return made(); }
  size_t sampleCount() const { return made().size(); }
  double lengthSeconds() const { return double(sampleCount()) / kSampleRate; }
  bool empty() const { return made().empty(); }

  // Makes a deferred clip's samples now, on the calling thread; a reader on
  // another thread meanwhile waits for them. Nothing once they are made.
  void make() const { (void)made(); }
  // Whether the samples exist (always, for a clip given its samples).
  bool isMade() const { return !deferred_ || isMade_.load(std::memory_order_acquire); }
  // The thread a deferred clip's samples were made on (none until then, and
  // for a clip given its samples).
  std::thread::id madeOn() const {
    return isMade() ? madeOn_ : std::thread::id();
  }

 private:
  const std::vector<float>& made() const;

  std::string name_;
  bool deferred_ = false;
  mutable Maker make_;
  mutable std::once_flag madeOnce_;
  mutable std::vector<float> samples_;
  mutable std::thread::id madeOn_;
  mutable std::atomic<bool> isMade_{false};
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace rt
