#include "runtime/audio/AudioSystem.h"

#include <string>

#include "runtime/audio/AudioSource.h"
#include "runtime/audio/SdlAudioDevice.h"

namespace rt {

AudioSystem::AudioSystem(World& world) : world_(world) {}

AudioSystem::~AudioSystem() { closeDevice(); }

bool AudioSystem::openDevice() {
  if (device_) return true;
  std::string error;
  device_ = SdlAudioDevice::open(error);
  if (!device_) {
    world_.log().warning("audio: " + error + "; the game runs without sound");
    return false;
  }
  mixer_.setOutput(device_.get());
  world_.log().info("audio: playing through SDL driver '" + device_->driverName() + "'");
  return true;
}

void AudioSystem::closeDevice() {
  mixer_.setOutput(nullptr);
  device_.reset();
}

void AudioSystem::setDevicePaused(bool paused) {
  if (device_) device_->setPaused(paused);
}

void AudioSystem::startWhenBuilt(AudioSource& source) { awaitingStart_.emplace_back(&source); }

void AudioSystem::endOfFrame() {
  // Sources that play on awake start before the advance, so the frame they
  // were made in counts as their first.
  std::vector<Ref<AudioSource>> waiting = std::move(awaitingStart_);
  awaitingStart_.clear();
  for (auto& ref : waiting)
    if (AudioSource* s = ref.get()) s->startIfPlayOnAwake();
  mixer_.advance(world_.time().unscaledDeltaTime);
}

}  // namespace rt
