/*
 * Keeps a list of voices and moves them on by a whole number of samples per advance. When an
 * output or PCM recording wants the samples, render adds each voice into mix_ and the limiter
 * shapes the sum; otherwise skip moves positions alone. Both paths must leave the same positions,
 * so that voices end on the same frame either way.
 */
#include "runtime/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
float clampVolume(float v) {
  if (!(v > 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}
}  // namespace

VoiceId Mixer::play(ClipPtr clip, float volume, bool loop) {
  if (!clip || clip->empty()) return kNoVoice;
  float v = clampVolume(volume);
  if (recordStarts_) starts_.push_back({frame_, time(), clip->name(), v, loop});
  VoiceId id = nextId_++;
  // Both gains start at v, so a new voice begins at its full volume without a ramp.
  voices_.push_back({id, std::move(clip), 0, v, v, loop});
  return id;
}

void Mixer::stop(VoiceId id) {
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void Mixer::stopAll() { voices_.clear(); }

bool Mixer::isPlaying(VoiceId id) const { return find(id) != nullptr; }

void Mixer::setVolume(VoiceId id, float volume) {
  if (Voice* v = find(id)) v->volume = clampVolume(volume);
}

void Mixer::setLoop(VoiceId id, bool loop) {
  if (Voice* v = find(id)) v->loop = loop;
}

double Mixer::positionSeconds(VoiceId id) const {
  const Voice* v = find(id);
  return v ? double(v->position) / AudioClip::kSampleRate : -1.0;
}

Mixer::Voice* Mixer::find(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

size_t Mixer::samplesFor(float seconds) {
  if (!(seconds > 0.0f)) return 0;
  // Rounded per call, without carrying the remainder: every 60 Hz frame is
  // exactly the same number of samples, so voice ends fall on the same frame
  // however long the game has been running.
  return size_t(std::llround(double(seconds) * AudioClip::kSampleRate));
}

void Mixer::advance(float seconds) {
  size_t count = samplesFor(seconds);
  bool rendering = count > 0 && (output_ || keepPcm_);
  if (rendering) mix_.assign(count, 0.0f);

  for (Voice& v : voices_) {
    if (rendering)
      render(v, count);
    else
      skip(v, count);
  }
  // Runs after the voices have moved, so a clip's last samples are already in mix_ when its voice
  // is removed.
  std::erase_if(voices_,
                [](const Voice& v) { return !v.loop && v.position >= v.clip->sampleCount(); });

  if (rendering) {
    for (float& s : mix_) s = limit(s);
    if (keepPcm_) pcm_.insert(pcm_.end(), mix_.begin(), mix_.end());
    if (output_) output_->submit(mix_);
  }
  samplesAdvanced_ += count;
  ++frame_;
}

void Mixer::skip(Voice& v, size_t count) {
  size_t length = v.clip->sampleCount();
  v.position += count;
  // With length 1000, position 900 and count 800, the result is 1700 % 1000 = 700. The length is
  // not zero, because play() refuses empty clips.
  if (v.loop) v.position %= length;
  // Taken over without a ramp, so rendering that begins later does not fade from an outdated gain.
  v.renderedVolume = v.volume;
}

void Mixer::render(Voice& v, size_t count) {
  std::span<const float> src = v.clip->samples();
  size_t length = src.size();
  float from = v.renderedVolume;
  float to = v.volume;
  bool ramp = from != to;
  float step = ramp ? (to - from) / float(count) : 0.0f;

  size_t done = 0;
  while (done < count) {
    // A loop may wrap several times within one interval. A voice that does not loop stops here and
    // adds nothing to the rest of mix_.
    if (v.position >= length) {
      if (!v.loop) break;
      v.position = 0;
    }
    size_t chunk = std::min(count - done, length - v.position);
    const float* in = src.data() + v.position;
    float* out = mix_.data() + done;
    if (ramp) {
      // Using i + 1 makes the last sample land on the wanted gain: from 1.0 to 0.5 over 800
      // samples, the first is scaled by 0.999375 and the last by 0.5.
      for (size_t i = 0; i < chunk; ++i) out[i] += in[i] * (from + step * float(done + i + 1));
    } else {
      for (size_t i = 0; i < chunk; ++i) out[i] += in[i] * to;
    }
    done += chunk;
    v.position += chunk;
  }
  // Matches the modulo in skip(): a loop that ends exactly on the clip's end restarts at 0, so
  // turning looping off then still plays one more pass.
  if (v.loop && v.position >= length) v.position = 0;
  v.renderedVolume = to;
}

float Mixer::limit(float x) {
  float a = std::fabs(x);
  if (a <= kLimiterKnee) return x;
  // tanh has slope 1 at 0, so the curve joins the straight part smoothly.
  constexpr float room = 1.0f - kLimiterKnee;
  // An input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952.
  float bent = kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room);
  return x < 0 ? -bent : bent;
}

void Mixer::clearRecording() {
  starts_.clear();
  pcm_.clear();
}

}  // namespace rt
