// SdlAudioDevice: the desktop output backend, an SDL audio device fed with
// SDL_QueueAudio from the main loop.
//
// The queue is kept short for low latency: a chunk that would push it past
// maxQueuedSeconds is dropped (the game frame never waits for the device), and
// after the device ran dry a short cushion of silence is queued first so the
// next frames do not stutter. No thread of ours is involved; SDL's queue does
// its own locking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/audio/AudioOutput.h"

namespace rt {

class SdlAudioDevice : public AudioOutput {
 public:
  struct Settings {
    double maxQueuedSeconds = 0.075;  // about four and a half 60 Hz frames
    int deviceBufferSamples = 512;    // SDL's hardware buffer, about 11 ms
  };

  // Opens the default output (mono float at AudioClip::kSampleRate; SDL
  // converts if the hardware wants another format) and starts it. Returns
  // nullptr with SDL's reason in `error` when there is no usable device.
  static std::unique_ptr<SdlAudioDevice> open(std::string& error);
  static std::unique_ptr<SdlAudioDevice> open(std::string& error, const Settings& settings);
  // SDL keeps per-thread state (its error text) for every thread that calls
  // it; a helper thread that SDL did not create calls this before it ends.
  static void releaseThreadState();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void submit(std::span<const float> samples) override;

  // Paused (application in the background): the device plays silence and the
  // queued audio is thrown away, so nothing stale plays on resume.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  size_t queuedSamples() const;
  size_t maxQueuedSamples() const { return maxQueued_; }
  uint64_t droppedSamples() const { return dropped_; }
  const std::string& driverName() const { return driver_; }

 private:
  SdlAudioDevice(uint32_t device, std::string driver, const Settings& settings);

  uint32_t device_;
  std::string driver_;
  size_t maxQueued_;
  size_t cushion_;
  bool paused_ = false;
  uint64_t dropped_ = 0;
};

}  // namespace rt
