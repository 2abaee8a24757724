/*
 * Opens a mono float output through SDL and feeds it by queue instead of callback. open() starts
 * the audio subsystem, opens the device and sets it running; submit() then queues a chunk whole or
 * counts it as dropped, depending on how much SDL still holds. Each object owns one device and one
 * count on SDL's audio subsystem.
 */
#include "runtime/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace rt {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error) {
  return open(error, Settings{});
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error, const Settings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio could not start: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // The clamp also keeps the value within what Uint16 can hold.
  want.samples = Uint16(std::clamp(settings.deviceBufferSamples, 64, 8192));
  want.callback = nullptr;  // fed by SDL_QueueAudio
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    error = std::string("no audio output device could be opened: ") + SDL_GetError();
    // SDL counts subsystem starts, so this gives back the one taken above.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  std::unique_ptr<SdlAudioDevice> out(
      new SdlAudioDevice(device, driver ? driver : "unknown", settings));
  // SDL opens devices paused; without this the queue would never drain.
  SDL_PauseAudioDevice(device, 0);
  return out;
}

void SdlAudioDevice::releaseThreadState() { SDL_TLSCleanup(); }

SdlAudioDevice::SdlAudioDevice(uint32_t device, std::string driver, const Settings& settings)
    : device_(device),
      driver_(std::move(driver)),
      maxQueued_(size_t(std::max(0.0, settings.maxQueuedSeconds) * AudioClip::kSampleRate)),
      cushion_(size_t(std::clamp(settings.deviceBufferSamples, 64, 8192))) {}

// The device must be closed before its subsystem is released.
SdlAudioDevice::~SdlAudioDevice() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

size_t SdlAudioDevice::queuedSamples() const {
  return SDL_GetQueuedAudioSize(device_) / sizeof(float);
}

void SdlAudioDevice::submit(std::span<const float> samples) {
  if (samples.empty()) return;
  size_t queued = queuedSamples();
  // Chunks are never split: with a limit of 3600 and 3000 queued, a chunk of 800 is dropped
  // entirely.
  if (queued + samples.size() > maxQueued_) {
    dropped_ += samples.size();
    return;
  }
  if (queued == 0 && !paused_ && cushion_ + samples.size() <= maxQueued_) {
    // Starting, or the device ran dry after a long frame: give it a little
    // slack so the next frame arrives before the queue empties again.
    std::vector<float> silence(cushion_, 0.0f);
    SDL_QueueAudio(device_, silence.data(), Uint32(silence.size() * sizeof(float)));
  }
  if (SDL_QueueAudio(device_, samples.data(), Uint32(samples.size() * sizeof(float))) != 0)
    dropped_ += samples.size();
}

void SdlAudioDevice::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  if (paused) SDL_ClearQueuedAudio(device_);
}

}  // namespace rt
