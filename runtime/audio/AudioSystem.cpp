/*
 * Joins the World's mixer to an optional SDL device and does the audio work at each frame's end. A
 * device opened directly or on a helper thread passes through useDevice(), which logs the outcome
 * and attaches it to the mixer. The helper's result waits in opening_ until adoptOpenedDevice()
 * collects it.
 */
#include "runtime/audio/AudioSystem.h"

#include <chrono>
#include <string>

#include "runtime/audio/AudioSource.h"
#include "runtime/audio/SdlAudioDevice.h"
#include "runtime/math/host.h"

namespace rt {

AudioSystem::AudioSystem(World& world) : world_(world) {}

AudioSystem::~AudioSystem() { closeDevice(); }

bool AudioSystem::openDevice() {
  adoptOpenedDevice(true);
  if (device_) return true;
  Opened opened;
  opened.device = SdlAudioDevice::open(opened.error);
  return useDevice(std::move(opened));
}

void AudioSystem::openDeviceInBackground() {
  if (device_ || opening_.valid()) return;
  if (!host::kThreads) {  // opened here, between two frames
    openDevice();
    return;
  }
  // The task captures nothing: the log and mixer are touched only on adoption.
  opening_ = std::async(std::launch::async, [] {
    Opened opened;
    opened.device = SdlAudioDevice::open(opened.error);
    SdlAudioDevice::releaseThreadState();
    return opened;
  });
}

void AudioSystem::adoptOpenedDevice(bool wait) {
  if (!opening_.valid()) return;
  if (!wait && opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // get() leaves the future invalid, so each result is adopted once.
  useDevice(opening_.get());
}

bool AudioSystem::useDevice(Opened opened) {
  if (!opened.device) {
    world_.log().warning("audio: " + opened.error + "; the game runs without sound");
    return false;
  }
  device_ = std::move(opened.device);
  // Carries over a pause set before the device existed.
  device_->setPaused(devicePaused_);
  mixer_.setOutput(device_.get());
  world_.log().info("audio: playing through SDL driver '" + device_->driverName() + "'");
  return true;
}

void AudioSystem::closeDevice() {
  // Waits for a pending open, so that device is closed too.
  adoptOpenedDevice(true);
  // The mixer holds a raw pointer, so detach it before the device dies.
  mixer_.setOutput(nullptr);
  device_.reset();
}

void AudioSystem::setDevicePaused(bool paused) {
  devicePaused_ = paused;
  if (device_) device_->setPaused(paused);
}

void AudioSystem::makeClipsAhead() {
  if (!host::kThreads) {  // made between frames instead (makeClipWhileIdle)
    makeInIdleTime_ = true;
    return;
  }
  if (!clipMaker_.start())
    world_.log().warning("audio: no helper thread for the sound clips; each is made when it first plays");
}

void AudioSystem::startWhenBuilt(AudioSource& source) { awaitingStart_.emplace_back(&source); }

void AudioSystem::endOfFrame() {
  // Sources that play on awake start before the advance, so the frame they
  // were made in counts as their first.
  std::vector<Ref<AudioSource>> waiting = std::move(awaitingStart_);
  // A moved-from vector's contents are unspecified; sources registered during the loop wait for
  // the next frame.
  awaitingStart_.clear();
  for (auto& ref : waiting)
    if (AudioSource* s = ref.get()) s->startIfPlayOnAwake();
  adoptOpenedDevice(false);
  mixer_.advance(world_.time().unscaledDeltaTime);
}

}  // namespace rt
