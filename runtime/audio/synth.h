// Clip synthesis: the game's sounds are built at start-up from a few pieces
// (tones, sweeps, noise, envelopes, layers) instead of being loaded from files.
//
// Generators return a fresh buffer of samples at AudioClip::kSampleRate;
// processors change a buffer in place, so a sound reads top to bottom:
//
//   synth::Samples blip = synth::sweep(synth::Wave::Square, 420, 880, 0.12f);
//   synth::low_pass(blip, 5000);
//   synth::apply_envelope(blip, synth::Envelope::percussive(0.004f, 0.11f));
//   synth::normalize(blip, 0.8f);
//   auto clip = AudioClip::create("jump", std::move(blip));
//
// Everything is deterministic: noise comes from its own seeded generator.
// Durations are clamped to [0, kMaxSeconds]; frequencies to [0, 0.45 * rate].
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace rt::synth {

using Samples = std::vector<float>;

inline constexpr float kMaxSeconds = 10.0f;

// Samples in `seconds` (rounded, clamped as above).
size_t sample_count(float seconds);
// Equal-tempered pitch: 0 is A4 (440 Hz), +3 is C5, +12 is A5.
float note_hz(float semitonesFromA4);

enum class Wave { Sine, Triangle, Square, Saw };
// How a sweep moves from its start to its end frequency; exponential sounds
// even to the ear (each octave takes the same time).
enum class Glide { Linear, Exponential };

struct Tone {
  Wave wave = Wave::Sine;
  float hz = 440.0f;
  float endHz = 0.0f;  // 0 (or equal to hz): a steady pitch; otherwise a sweep
  Glide glide = Glide::Exponential;
  float seconds = 0.2f;
  float amplitude = 1.0f;
  float vibratoHz = 0.0f;     // rate of the pitch wobble
  float vibratoDepth = 0.0f;  // its size as a fraction of the pitch (0.03 = 3 %)
};

Samples tone(const Tone& spec);
Samples tone(Wave wave, float hz, float seconds);
Samples sweep(Wave wave, float fromHz, float toHz, float seconds, Glide glide = Glide::Exponential);
Samples silence(float seconds);

struct Noise {
  float seconds = 0.2f;
  uint32_t seed = 1;
  // 0: white noise. Otherwise one-pole low-passed at this cutoff, gliding
  // (exponentially) to lowpassEndHz when that is set: a falling cutoff makes a
  // crunch that drops in pitch, a whoosh that closes.
  float lowpassHz = 0.0f;
  float lowpassEndHz = 0.0f;
  float amplitude = 1.0f;
};

Samples noise(const Noise& spec);
Samples noise(float seconds, uint32_t seed, float lowpassHz = 0.0f);

// Level over time. Attack rises from 0 to 1, decay falls to the sustain
// level, which holds until the last `release` seconds of the buffer fade it to
// 0. With sustain 0 and no release this is an attack/decay shape and the rest
// of the buffer is silent.
struct Envelope {
  enum class Curve { Linear, Exponential };
  float attack = 0.005f;
  float decay = 0.2f;
  float sustain = 0.0f;
  float release = 0.0f;
  Curve curve = Curve::Linear;  // of decay and release

  // A struck or plucked sound: quick rise, exponential fall to silence.
  static Envelope percussive(float attack, float decay) {
    return {attack, decay, 0.0f, 0.0f, Curve::Exponential};
  }
  static Envelope adsr(float attack, float decay, float sustain, float release) {
    return {attack, decay, sustain, release, Curve::Linear};
  }
};

void apply_envelope(Samples& s, const Envelope& env);
// Shimmer: the level wobbles between 1 and 1 - depth at rateHz.
void tremolo(Samples& s, float rateHz, float depth);
// One-pole filters; gentle (6 dB per octave) slopes.
void low_pass(Samples& s, float cutoffHz);
void high_pass(Samples& s, float cutoffHz);
void gain(Samples& s, float factor);
// Scales so the largest magnitude equals `peakLevel` (clamped to [0, 1]);
// a silent buffer stays silent.
void normalize(Samples& s, float peakLevel);

float peak(std::span<const float> s);
float rms(std::span<const float> s);

// Adds `src` into `dst` starting `offsetSeconds` in, growing `dst` as needed.
void mix_into(Samples& dst, std::span<const float> src, float offsetSeconds, float gain = 1.0f);

struct Layer {
  Samples samples;
  float offsetSeconds = 0.0f;
  float gain = 1.0f;
};
// The sum of the layers, as long as the latest-ending one.
Samples mix(const std::vector<Layer>& layers);

// One note of `base` (its wave, length, sweep ratio, vibrato) for every pitch,
// each shaped by `env` and started stepSeconds after the previous one.
Samples arpeggio(const Tone& base, const Envelope& env, std::span<const float> hz,
                 float stepSeconds);
// The same notes all at once.
Samples chord(const Tone& base, const Envelope& env, std::span<const float> hz);

}  // namespace rt::synth
