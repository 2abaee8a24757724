#include "runtime/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "runtime/audio/AudioSystem.h"

namespace rt {

AudioSource::~AudioSource() {
  // The World destroys its objects before its systems, so system_ is alive.
  if (system_ && voice_ != kNoVoice) system_->mixer().stop(voice_);
}

Mixer& AudioSource::mixer() {
  if (!system_) system_ = &world().system<AudioSystem>();
  return system_->mixer();
}

void AudioSource::setClip(ClipPtr clip) {
  if (clip == clip_) return;
  stop();
  clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (voice_ != kNoVoice) mixer().setVolume(voice_, volume_);
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (voice_ != kNoVoice) mixer().setLoop(voice_, loop_);
}

void AudioSource::play() {
  if (!clip_ || clip_->empty()) {
    world().log().warning("AudioSource on '" + name() + "': play() without a clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    world().log().warning("AudioSource on '" + name() +
                          "': cannot play while disabled or inactive");
    return;
  }
  Mixer& m = mixer();
  if (voice_ != kNoVoice) m.stop(voice_);
  voice_ = m.play(clip_, volume_, loop_);
}

void AudioSource::stop() {
  if (voice_ == kNoVoice) return;
  mixer().stop(voice_);
  voice_ = kNoVoice;
}

bool AudioSource::isPlaying() const {
  return voice_ != kNoVoice && system_ && system_->mixer().isPlaying(voice_);
}

void AudioSource::startIfPlayOnAwake() {
  if (playOnAwake && clip_ && !clip_->empty() && isActiveAndEnabled() && !isBeingDestroyed() &&
      !isPlaying())
    play();
}

void AudioSource::onAttached() {
  // Registered even when inactive: a builder may activate the object before
  // it sets the flag; the check at the frame's end sees the final state.
  system_ = &world().system<AudioSystem>();
  system_->startWhenBuilt(*this);
}

void AudioSource::onEnabledChanged() {
  if (enabled())
    startIfPlayOnAwake();
  else
    stop();
}

void AudioSource::onActiveChanged(bool activeInHierarchy) {
  if (activeInHierarchy)
    startIfPlayOnAwake();
  else
    stop();
}

}  // namespace rt
