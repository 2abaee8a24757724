// Clip synthesis: lengths, pitches, envelopes, noise, layering, levels.
#include "runtime/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace rt::synth {
namespace {

// Held as a double so that converting seconds to samples is not limited to float or integer
// arithmetic.
constexpr double kRate = AudioClip::kSampleRate;

// Pitch from upward zero crossings in [from, to) seconds.
double measuredHz(const Samples& s, double from, double to) {
  // Only the end is clamped to the buffer. The start must lie inside it, or the unsigned length b
  // - a would wrap.
  size_t a = size_t(from * kRate), b = std::min(s.size(), size_t(to * kRate));
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
  // Whole crossings are counted, so the result moves in steps of 1 / window: 20 Hz for a 0.05 s
  // window, 5 Hz for 0.2 s. The tolerances in the pitch tests have to allow for that.
  return crossings / (double(b - a) / kRate);
}

// Rounds down to a sample index without a bounds check, so the time must be below the clip's
// length.
float levelAt(const Samples& s, double seconds) { return s[size_t(seconds * kRate)]; }

TEST(Synth, GeneratorsMakeTheRequestedLength) {
  struct Case {
    std::string what;
    std::function<Samples()> make;
    float seconds;
  };
  const Case cases[] = {
      {"sine", [] { return tone(Wave::Sine, 440, 0.25f); }, 0.25f},
      {"square", [] { return tone(Wave::Square, 220, 0.1f); }, 0.1f},
      {"saw sweep", [] { return sweep(Wave::Saw, 200, 2000, 0.3f); }, 0.3f},
      {"triangle", [] { return tone(Wave::Triangle, 330, 1.5f); }, 1.5f},
      {"noise", [] { return noise(0.07f, 3); }, 0.07f},
      {"silence", [] { return silence(0.02f); }, 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Samples s = c.make();
    // Lengths are rounded, not truncated: 0.07f * 48000 can land just under 3360 and would
    // otherwise lose a sample.
    EXPECT_EQ(s.size(), size_t(std::lround(c.seconds * kRate)));
    // Silence has an rms of 0, so its bound of -1 always passes, while every real generator must
    // produce an audible level.
    EXPECT_GT(rms(s), c.what == "silence" ? -1.0f : 0.1f);
  }
}

TEST(Synth, DurationsAreClamped) {
  // Negative and NaN durations give an empty clip, and an enormous one is cut to kMaxSeconds
  // instead of trying to allocate it.
  EXPECT_TRUE(tone(Wave::Sine, 440, -1.0f).empty());
  EXPECT_TRUE(noise(std::nanf(""), 1).empty());
  EXPECT_EQ(silence(1e9f).size(), sample_count(kMaxSeconds));
}

TEST(Synth, NotesFollowEqualTemperament) {
  // Notes are counted in semitones from A at 440 Hz, so 12 steps double the frequency and 3 steps
  // give 440 * 2^(3/12) = 523.25.
  EXPECT_FLOAT_EQ(note_hz(0), 440.0f);
  EXPECT_FLOAT_EQ(note_hz(12), 880.0f);
  EXPECT_NEAR(note_hz(3), 523.25f, 0.01f);  // C5
}

TEST(Synth, TonesHaveTheirPitch) {
  for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw}) {
    Samples s = tone(w, 1000, 0.2f);
    EXPECT_NEAR(measuredHz(s, 0, 0.2), 1000, 10) << int(w);
    EXPECT_NEAR(peak(s), 1.0f, 0.1f) << int(w);
  }
}

TEST(Synth, SweepGlidesLinearlyOrExponentially) {
  Samples expo = sweep(Wave::Sine, 200, 1600, 1.0f, Glide::Exponential);
  Samples lin = sweep(Wave::Sine, 200, 1600, 1.0f, Glide::Linear);
  // 200 to 1600 Hz is a factor of 8. A fortieth of the way in, at the middle of this window, the
  // pitch is 200 * 8^0.025, about 210 Hz.
  EXPECT_NEAR(measuredHz(expo, 0.0, 0.05), 210, 25);
  EXPECT_NEAR(measuredHz(expo, 0.95, 1.0), 1550, 60);
  // Halfway an exponential sweep is at the geometric mean, a linear one at the average.
  EXPECT_NEAR(measuredHz(expo, 0.475, 0.525), 566, 30);
  // The midpoint tells the glides apart: sqrt(200 * 1600) is about 566 Hz and (200 + 1600) / 2 is
  // 900 Hz. The end points are the same for both.
  EXPECT_NEAR(measuredHz(lin, 0.475, 0.525), 900, 30);
  Samples down = sweep(Wave::Sine, 1600, 200, 1.0f);
  EXPECT_GT(measuredHz(down, 0, 0.1), 3 * measuredHz(down, 0.9, 1.0));
}

TEST(Synth, VibratoWobblesThePitch) {
  Tone t;
  t.hz = 1000;
  t.seconds = 1.0f;
  t.vibratoHz = 2;
  // The depth is a fraction of the pitch, so 0.1 swings 1000 Hz between 900 and 1100. At 2 Hz one
  // swing takes 0.5 s, slow enough to measure its peak and trough separately.
  t.vibratoDepth = 0.1f;
  Samples s = tone(t);
  // sin peaks at a quarter period (0.125 s) and bottoms out at 0.375 s.
  EXPECT_NEAR(measuredHz(s, 0.1, 0.15), 1100, 25);
  EXPECT_NEAR(measuredHz(s, 0.35, 0.4), 900, 25);
}

TEST(Synth, FrequenciesAboveNyquistAreClamped) {
  // 1 MHz is far above half the sample rate, 24 kHz. Only finite output is required here, not a
  // certain pitch.
  Samples s = tone(Wave::Square, 1e6f, 0.05f);
  for (float v : s) ASSERT_TRUE(std::isfinite(v));
}

TEST(Synth, NoiseIsSeededAndFilterable) {
  Samples a = noise(0.2f, 7), b = noise(0.2f, 7), c = noise(0.2f, 8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // The rms of a uniform distribution over [-1, 1] is 1 / sqrt(3), about 0.577. Another value
  // would mean a wrong range or an uneven spread.
  EXPECT_NEAR(rms(a), 1.0 / std::sqrt(3.0), 0.02);  // uniform in [-1, 1]

  // Low-passing keeps neighbouring samples close: far less sample-to-sample change.
  auto roughness = [](const Samples& s) {
    double d = 0;
    for (size_t i = 1; i < s.size(); ++i) d += std::fabs(s[i] - s[i - 1]);
    // Dividing by the rms removes loudness from the measure. Filtering also makes noise quieter,
    // and that alone would otherwise look smoother.
    return d / rms(s);
  };
  // Same seed and length as clip a, so the filter is the only difference between the two.
  Samples dull = noise(0.2f, 7, 500);
  EXPECT_LT(roughness(dull), roughness(a) / 3);

  Noise falling;
  falling.seconds = 0.4f;
  falling.lowpassHz = 8000;
  falling.lowpassEndHz = 300;
  Samples f = noise(falling);
  // 4800 samples are the first and last 0.1 s, where the cutoff is near 8000 Hz and near 300 Hz.
  Samples start(f.begin(), f.begin() + 4800), end(f.end() - 4800, f.end());
  EXPECT_GT(roughness(start), 2 * roughness(end));
}

TEST(Synth, AttackDecayEnvelope) {
  Samples s(sample_count(0.5f), 1.0f);
  // Attack 0.01 s, then a decay of 0.1 s to a sustain of 0. Level 0.5 is reached halfway up at
  // 0.005 s and halfway down at 0.06 s. Silence is due from 0.11 s, and the loop below starts 1 ms
  // later to stay clear of rounding.
  apply_envelope(s, Envelope{0.01f, 0.1f, 0.0f, 0.0f});
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_NEAR(levelAt(s, 0.005), 0.5f, 0.01f);
  EXPECT_NEAR(levelAt(s, 0.01), 1.0f, 0.01f);
  EXPECT_NEAR(levelAt(s, 0.06), 0.5f, 0.01f);
  for (size_t i = sample_count(0.111f); i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f);

  Samples p(sample_count(0.5f), 1.0f);
  // With no attack the first sample must already be at full level; a ramp there would soften the
  // hit.
  apply_envelope(p, Envelope::percussive(0.0f, 0.2f));
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_LT(levelAt(p, 0.1), 0.1f);  // exponential: most of the fall comes early
  EXPECT_GT(levelAt(p, 0.1), 0.0f);
  EXPECT_EQ(levelAt(p, 0.25), 0.0f);
}

TEST(Synth, AdsrHoldsSustainAndReleasesToSilence) {
  Samples s(sample_count(1.0f), 1.0f);
  // The release is measured back from the end of the buffer: 1.0 - 0.2 = 0.8 s. The level is
  // therefore still 0.6 at 0.79 s and half of that at 0.9 s.
  apply_envelope(s, Envelope::adsr(0.05f, 0.1f, 0.6f, 0.2f));
  EXPECT_NEAR(levelAt(s, 0.05), 1.0f, 0.01f);
  EXPECT_NEAR(levelAt(s, 0.3), 0.6f, 1e-4f);
  EXPECT_NEAR(levelAt(s, 0.79), 0.6f, 1e-4f);
  EXPECT_NEAR(levelAt(s, 0.9), 0.3f, 0.01f);
  EXPECT_LT(std::fabs(s.back()), 0.001f);
}

TEST(Synth, TremoloShimmersBetweenFullAndReducedLevel) {
  Samples s(sample_count(0.5f), 1.0f);
  // Tremolo only lowers the level, between 1 and 1 - 0.4 = 0.6, so it cannot raise a clip's peak.
  // Half a second at 10 Hz holds five cycles, enough to reach both ends.
  tremolo(s, 10, 0.4f);
  float lo = *std::min_element(s.begin(), s.end());
  float hi = *std::max_element(s.begin(), s.end());
  EXPECT_NEAR(lo, 0.6f, 1e-3f);
  EXPECT_NEAR(hi, 1.0f, 1e-3f);
}

TEST(Synth, NormalizeSetsThePeak) {
  for (float target : {0.2f, 0.8f, 1.0f}) {
    Samples s = sweep(Wave::Saw, 300, 900, 0.1f);
    // Scaling to about 0.3 first makes the targets work both ways: 0.2 needs a reduction, 0.8 and
    // 1.0 need a boost.
    gain(s, 0.3f);
    normalize(s, target);
    EXPECT_FLOAT_EQ(peak(s), target);
  }
  Samples quiet = silence(0.1f);
  // Silence has a peak of 0, and dividing by it would fill the clip with NaN. It has to stay
  // silent.
  normalize(quiet, 0.8f);
  EXPECT_EQ(peak(quiet), 0.0f);
  Samples over = tone(Wave::Sine, 100, 0.1f);
  // Targets above full scale are treated as 1.
  normalize(over, 5.0f);
  EXPECT_FLOAT_EQ(peak(over), 1.0f);
}

TEST(Synth, FiltersShapeTheSpectrum) {
  Samples lowTone = tone(Wave::Sine, 100, 0.2f), highTone = tone(Wave::Sine, 8000, 0.2f);
  Samples a = lowTone, b = highTone;
  low_pass(a, 1000);
  low_pass(b, 1000);
  // A full sine has an rms of about 0.707, so 0.65 means the tone passed almost untouched. 8000 Hz
  // lies three octaves beyond the cutoff and must nearly vanish.
  EXPECT_GT(rms(a), 0.65f);
  EXPECT_LT(rms(b), 0.15f);
  Samples c = lowTone, d = highTone;
  high_pass(c, 1000);
  high_pass(d, 1000);
  EXPECT_LT(rms(c), 0.15f);
  EXPECT_GT(rms(d), 0.65f);
}

TEST(Synth, LayersMixAtTheirOffsets) {
  Samples one(100, 0.25f), two(100, 0.5f);
  // An offset of 50 / 48000 s is 50 samples, so the mix grows to 50 + 100 = 150. Sample 60 has
  // both layers: 0.25 + 0.5 * 0.5 = 0.5. Samples 10 and 120 have one layer each.
  Samples m = mix({{one, 0.0f, 1.0f}, {two, 50.0f / 48000.0f, 0.5f}});
  ASSERT_EQ(m.size(), 150u);
  EXPECT_FLOAT_EQ(m[10], 0.25f);
  EXPECT_FLOAT_EQ(m[60], 0.5f);
  EXPECT_FLOAT_EQ(m[120], 0.25f);
}

TEST(Synth, ArpeggioStaggersNotesAndChordStacksThem) {
  Tone base;
  base.wave = Wave::Triangle;
  base.seconds = 0.2f;
  const float notes[] = {note_hz(3), note_hz(7), note_hz(10)};  // C5 E5 G5
  Envelope env = Envelope::percussive(0.005f, 0.18f);
  Samples arp = arpeggio(base, env, notes, 0.1f);
  // The last of three notes starts at 2 * 0.1 s and lasts 0.2 s, which makes 0.4 s.
  EXPECT_EQ(arp.size(), sample_count(0.4f));
  // Each step starts with its own pitch; the last one plays alone.
  EXPECT_NEAR(measuredHz(arp, 0.0, 0.08), note_hz(3), 30);
  // The second note runs from 0.1 to 0.3 s, so this window holds the third alone. The first window
  // likewise ends before the second note starts.
  EXPECT_NEAR(measuredHz(arp, 0.3, 0.38), note_hz(10), 30);
  Samples ch = chord(base, env, notes);
  EXPECT_EQ(ch.size(), sample_count(0.2f));
  EXPECT_GT(peak(ch), 1.5f);  // three notes at once, before normalising
}

// How the game builds its clips: a few of them here as a worked example.
TEST(Synth, GameSoundsCanBeBuiltFromPieces) {
  // Jump: a quick rising blip.
  Samples jump = sweep(Wave::Square, 420, 880, 0.12f);
  low_pass(jump, 5000);
  apply_envelope(jump, Envelope::percussive(0.004f, 0.11f));
  // Normalising comes last, because the filter and the envelope both change the peak and would
  // undo the level set here.
  normalize(jump, 0.8f);

  // Ball break: a crunchy noise burst with falling pitch under a dropping tone.
  Noise crunch;
  crunch.seconds = 0.35f;
  crunch.seed = 11;
  crunch.lowpassHz = 6000;
  crunch.lowpassEndHz = 400;
  Samples hit = sweep(Wave::Saw, 300, 60, 0.35f);
  // Both layers last 0.35 s and start at 0, so the mix is no longer than either. One envelope over
  // the sum makes them fade together.
  Samples ballBreak = mix({{noise(crunch), 0, 1.0f}, {hit, 0, 0.4f}});
  apply_envelope(ballBreak, Envelope::percussive(0.002f, 0.33f));
  normalize(ballBreak, 0.85f);

  // Level clear: three-note major arpeggio with a little shimmer.
  Tone bell;
  bell.wave = Wave::Sine;
  bell.seconds = 0.35f;
  bell.vibratoHz = 6;
  bell.vibratoDepth = 0.004f;
  const float cMajor[] = {note_hz(3), note_hz(7), note_hz(10)};
  // The length checked below is 2 * 0.11 + 0.35 = 0.57 s.
  Samples clear = arpeggio(bell, Envelope::percussive(0.005f, 0.33f), cMajor, 0.11f);
  tremolo(clear, 18, 0.2f);
  normalize(clear, 0.8f);

  struct Made {
    const char* name;
    Samples samples;
    float seconds;
    float level;
  };
  Made made[] = {{"jump", jump, 0.12f, 0.8f},
                 {"ballBreak", ballBreak, 0.35f, 0.85f},
                 {"levelClear", clear, 0.57f, 0.8f}};
  for (Made& m : made) {
    SCOPED_TRACE(m.name);
    // The samples are moved into the clip, so the checks that follow read them from the clip and
    // not from the table entry.
    ClipPtr clip = AudioClip::create(m.name, std::move(m.samples));
    EXPECT_EQ(clip->name(), m.name);
    // One sample of tolerance covers the rounding of seconds to a whole count.
    EXPECT_NEAR(clip->lengthSeconds(), m.seconds, 1.0 / kRate);
    EXPECT_FLOAT_EQ(peak(clip->samples()), m.level);
    EXPECT_GT(rms(clip->samples()), 0.05f);
    EXPECT_LT(std::fabs(clip->samples().back()), 0.02f);  // fades out, no click at the end
  }
}

}  // namespace
}  // namespace rt::synth
