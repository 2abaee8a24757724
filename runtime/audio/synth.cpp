/*
 * Computes short sounds sample by sample into plain float buffers and reshapes them there. tone()
 * and noise() do the generating, carrying a phase or filter memory from one sample to the next,
 * while sweep() and the short overloads just fill in a spec for them. The processors rewrite a
 * buffer in place, and mix(), arpeggio() and chord() all add their parts up through mix_into(). No
 * changing state outlives a call, so equal arguments give equal samples.
 */
#include "runtime/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt::synth {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Kept below half the sample rate, beyond which a pitch would fold back as a lower one.
constexpr float kMaxHz = float(kRate * 0.45);

// The negated test also sends NaN to 0, which std::min alone would not do.
float clampHz(float hz) {
  if (!(hz > 0.0f)) return 0.0f;
  return std::min(hz, kMaxHz);
}

float clampSeconds(float seconds) {
  if (!(seconds > 0.0f)) return 0.0f;
  return std::min(seconds, kMaxSeconds);
}

// Frequency at fraction x (0..1) of a glide.
double glideHz(double from, double to, double x, Glide glide) {
  // The power form needs two positive ends, otherwise the glide falls back to linear. Halfway from
  // 220 to 880 Hz this gives 440, the linear form 550.
  if (glide == Glide::Exponential && from > 0 && to > 0) return from * std::pow(to / from, x);
  return from + (to - from) * x;
}

// Smooths the jump of a saw or square edge over one sample (polyBLEP), which
// keeps bright waves from aliasing into harsh, pitch-unrelated whistles.
double blep(double t, double dt) {
  if (dt <= 0) return 0;
  // t is the phase since the edge and dt the phase step per sample. The correction starts at -1 on
  // the edge and fades to 0 one step later; the branch below mirrors it, climbing to +1 just
  // before the edge.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0;
}

double waveAt(Wave wave, double phase, double dt) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      // Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has corners but no jumps, so it
      // takes no blep.
      return 1.0 - 4.0 * std::fabs(phase - 0.5);
    case Wave::Square: {
      double v = phase < 0.5 ? 1.0 : -1.0;
      double shifted = phase + 0.5;
      if (shifted >= 1.0) shifted -= 1.0;
      // The rising edge at phase 0 is added and the falling one at 0.5 subtracted, through the
      // shifted phase. At phase 0 this gives 1 - 1 - 0 = 0, the middle of the jump.
      return v + blep(phase, dt) - blep(shifted, dt);
    }
    case Wave::Saw:
      return 2.0 * phase - 1.0 - blep(phase, dt);
  }
  return 0;
}

// Small, fast and identical on every platform (std's distributions are not).
class NoiseSource {
 public:
  // A zero state would stay zero through every shift below, so seed 0 is replaced.
  explicit NoiseSource(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(double(state_) / 2147483647.5 - 1.0);
  }

 private:
  uint32_t state_;
};

// The share of the gap to the input that a filter closes per sample: 0 at 0 Hz, about 0.94 at
// kMaxHz. Staying below 1 keeps the filters from overshooting.
double onePoleCoefficient(double cutoffHz) { return 1.0 - std::exp(-kTwoPi * cutoffHz / kRate); }

// Envelope falloff from 1 (x = 0) to 0 (x = 1).
double falloff(double x, Envelope::Curve curve) {
  x = std::clamp(x, 0.0, 1.0);
  if (curve == Envelope::Curve::Linear) return 1.0 - x;
  static const double tail = std::exp(-5.0);
  // Shifted and rescaled so the curve ends at exactly 0; plain exp(-5) would leave about 0.007 and
  // an audible step. At x = 0.5 the level is already down to about 0.076.
  return (std::exp(-5.0 * x) - tail) / (1.0 - tail);
}

}  // namespace

size_t sample_count(float seconds) {
  return size_t(std::llround(double(clampSeconds(seconds)) * kRate));
}

float note_hz(float semitonesFromA4) {
  return float(440.0 * std::pow(2.0, double(semitonesFromA4) / 12.0));
}

Samples tone(const Tone& spec) {
  Samples out(sample_count(spec.seconds));
  double from = clampHz(spec.hz);
  double to = spec.endHz > 0.0f ? clampHz(spec.endHz) : from;
  double n = double(out.size());
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = double(i) / kRate;
    // Dividing by n - 1 puts the last sample exactly on the end pitch; a single sample would
    // divide by zero, so it takes the start pitch.
    double hz = glideHz(from, to, n > 1 ? double(i) / (n - 1) : 0.0, spec.glide);
    if (spec.vibratoDepth != 0.0f && spec.vibratoHz > 0.0f)
      hz *= 1.0 + double(spec.vibratoDepth) * std::sin(kTwoPi * spec.vibratoHz * t);
    // Vibrato can push the pitch past either limit, so it is clamped again here.
    hz = std::clamp(hz, 0.0, double(kMaxHz));
    double dt = hz / kRate;
    out[i] = float(spec.amplitude * waveAt(spec.wave, phase, dt));
    // Phase is accumulated, not computed from t, so a changing pitch bends the wave without jumps.
    // The wrap keeps it in the 0 to 1 range waveAt expects.
    phase += dt;
    phase -= std::floor(phase);
  }
  return out;
}

Samples tone(Wave wave, float hz, float seconds) {
  Tone t;
  t.wave = wave;
  t.hz = hz;
  t.seconds = seconds;
  return tone(t);
}

Samples sweep(Wave wave, float fromHz, float toHz, float seconds, Glide glide) {
  Tone t;
  t.wave = wave;
  t.hz = fromHz;
  t.endHz = toHz;
  t.glide = glide;
  t.seconds = seconds;
  return tone(t);
}

Samples silence(float seconds) { return Samples(sample_count(seconds), 0.0f); }

Samples noise(const Noise& spec) {
  Samples out(sample_count(spec.seconds));
  NoiseSource source(spec.seed);
  double from = clampHz(spec.lowpassHz);
  double to = spec.lowpassEndHz > 0.0f ? clampHz(spec.lowpassEndHz) : from;
  // The start cutoff alone decides: with lowpassHz at 0 the noise stays white even if lowpassEndHz
  // is set.
  bool filtered = from > 0;
  double n = double(out.size());
  double y = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double x = source.next();
    if (filtered) {
      double cutoff = glideHz(from, to, n > 1 ? double(i) / (n - 1) : 0.0, Glide::Exponential);
      y += onePoleCoefficient(cutoff) * (x - y);
      x = y;
    }
    out[i] = float(spec.amplitude * x);
  }
  return out;
}

Samples noise(float seconds, uint32_t seed, float lowpassHz) {
  Noise spec;
  spec.seconds = seconds;
  spec.seed = seed;
  spec.lowpassHz = lowpassHz;
  return noise(spec);
}

void apply_envelope(Samples& s, const Envelope& env) {
  double attack = clampSeconds(env.attack);
  double decay = clampSeconds(env.decay);
  double release = clampSeconds(env.release);
  double sustain = std::clamp(double(env.sustain), 0.0, 1.0);
  double total = double(s.size()) / kRate;
  // Negative when the release outlasts the buffer, so the fade is then under way at the first
  // sample: 0.1 s of sound with a 0.2 s linear release starts at half level.
  double releaseStart = total - release;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double level;
    // A zero attack or decay never enters its branch, so neither division can be by zero.
    if (t < attack)
      level = t / attack;
    else if (t < attack + decay)
      level = sustain + (1.0 - sustain) * falloff((t - attack) / decay, env.curve);
    else
      level = sustain;
    // Multiplies the level instead of replacing it, so a release that overlaps attack or decay
    // begins without a jump.
    if (release > 0 && t >= releaseStart) level *= falloff((t - releaseStart) / release, env.curve);
    s[i] = float(s[i] * level);
  }
}

void tremolo(Samples& s, float rateHz, float depth) {
  double d = std::clamp(double(depth), 0.0, 1.0);
  if (d == 0 || !(rateHz > 0.0f)) return;
  for (size_t i = 0; i < s.size(); ++i) {
    // Starts at 0, so the sound opens at full level and first dips to 1 - d half a period later.
    double wobble = 0.5 - 0.5 * std::cos(kTwoPi * rateHz * double(i) / kRate);
    s[i] = float(s[i] * (1.0 - d * wobble));
  }
}

void low_pass(Samples& s, float cutoffHz) {
  double cutoff = clampHz(cutoffHz);
  // A cutoff of 0 lets nothing through here, whereas high_pass leaves the buffer as it is.
  if (cutoff <= 0) {
    std::fill(s.begin(), s.end(), 0.0f);
    return;
  }
  double a = onePoleCoefficient(cutoff);
  double y = 0;
  for (float& v : s) {
    y += a * (v - y);
    v = float(y);
  }
}

void high_pass(Samples& s, float cutoffHz) {
  double cutoff = clampHz(cutoffHz);
  if (cutoff <= 0) return;
  double a = onePoleCoefficient(cutoff);
  double low = 0;
  for (float& v : s) {
    // Tracks the low part as low_pass does; what remains after subtracting it is the high part.
    low += a * (v - low);
    v = float(v - low);
  }
}

void gain(Samples& s, float factor) {
  if (!std::isfinite(factor)) factor = 0.0f;
  for (float& v : s) v *= factor;
}

void normalize(Samples& s, float peakLevel) {
  float current = peak(s);
  // Silence has no peak to scale from, and dividing by it would fail.
  if (current <= 0.0f) return;
  float target = std::isfinite(peakLevel) ? std::clamp(peakLevel, 0.0f, 1.0f) : 0.0f;
  gain(s, target / current);
}

float peak(std::span<const float> s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

float rms(std::span<const float> s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return float(std::sqrt(sum / double(s.size())));
}

void mix_into(Samples& dst, std::span<const float> src, float offsetSeconds, float gainFactor) {
  // A negative offset counts as 0, and one above kMaxSeconds starts at kMaxSeconds. src must not
  // view dst, because the resize below may move its memory.
  size_t offset = sample_count(offsetSeconds);
  if (!std::isfinite(gainFactor)) gainFactor = 0.0f;
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gainFactor;
}

Samples mix(const std::vector<Layer>& layers) {
  Samples out;
  // Sums are not limited, so overlapping layers can exceed 1 until normalize() or gain() is
  // applied.
  for (const Layer& l : layers) mix_into(out, l.samples, l.offsetSeconds, l.gain);
  return out;
}

Samples arpeggio(const Tone& base, const Envelope& env, std::span<const float> hz,
                 float stepSeconds) {
  // Keeps the sweep's interval for every note: a base of 440 to 880 has ratio 2, so a 330 Hz note
  // ends at 660. 0 stands for a steady pitch.
  double sweepRatio = base.endHz > 0.0f && base.hz > 0.0f ? double(base.endHz) / base.hz : 0.0;
  Samples out;
  for (size_t i = 0; i < hz.size(); ++i) {
    Tone note = base;
    note.hz = hz[i];
    note.endHz = sweepRatio > 0 ? float(hz[i] * sweepRatio) : 0.0f;
    Samples s = tone(note);
    apply_envelope(s, env);
    mix_into(out, s, clampSeconds(stepSeconds) * float(i));
  }
  return out;
}

Samples chord(const Tone& base, const Envelope& env, std::span<const float> hz) {
  return arpeggio(base, env, hz, 0.0f);
}

}  // namespace rt::synth
