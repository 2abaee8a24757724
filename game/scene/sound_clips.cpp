#include "game/scene/sound_clips.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "game/sound/SoundManager.h"
#include "runtime/audio/synth.h"
#include "runtime/scene/Random.h"

namespace game {

namespace synth = rt::synth;
using synth::Envelope;
using synth::Samples;
using synth::Wave;

namespace {

// ---- building blocks ----

Samples shaped(Samples s, const Envelope& env) {
  synth::apply_envelope(s, env);
  return s;
}

Samples lowPassed(Samples s, float cutoffHz) {
  synth::low_pass(s, cutoffHz);
  return s;
}

Samples highPassed(Samples s, float cutoffHz) {
  synth::high_pass(s, cutoffHz);
  return s;
}

// A struck partial: a sine that rings for `decay` seconds.
Samples ping(float hz, float decay, float attack = 0.001f) {
  return shaped(synth::tone(Wave::Sine, hz, attack + decay), Envelope::percussive(attack, decay));
}

// A sharp, bright transient: the strike at the start of a tick or a clang.
Samples click(float seconds, uint32_t seed, float highPassHz) {
  return shaped(highPassed(synth::noise(seconds, seed), highPassHz),
                Envelope::percussive(0.0005f, seconds - 0.0005f));
}

// Sample-and-hold with a hold that grows from holdFrom to holdTo samples over
// the buffer: a grainy crunch whose pitch falls as the grains get longer.
void crunch(Samples& s, int holdFrom, int holdTo) {
  size_t i = 0;
  while (i < s.size()) {
    double x = double(i) / double(s.size());
    size_t hold = size_t(std::lround(holdFrom + (holdTo - holdFrom) * x));
    hold = std::max<size_t>(hold, 1);
    float value = s[i];
    for (size_t j = i; j < std::min(s.size(), i + hold); ++j) s[j] = value;
    i += hold;
  }
}

// A short fade at the very end, so a clip never stops on a click.
void fadeTail(Samples& s, float seconds) {
  size_t n = std::min(s.size(), synth::sample_count(seconds));
  for (size_t k = 0; k < n; ++k) s[s.size() - 1 - k] *= float(k) / float(n);
}

// ---- the clips, in field order ----

// A quick rising blip.
Samples jump() {
  Samples body = lowPassed(synth::sweep(Wave::Square, 420, 900, 0.13f), 4500);
  Samples top = synth::sweep(Wave::Sine, 840, 1800, 0.13f);
  Samples s = synth::mix({{body, 0, 0.7f}, {top, 0, 0.35f}});
  synth::apply_envelope(s, Envelope::percussive(0.004f, 0.125f));
  return s;
}

// A bright rising sweep with shimmer.
Samples boostIn() {
  Samples saw = lowPassed(synth::sweep(Wave::Saw, 330, 1760, 0.75f), 6000);
  Samples octave = synth::sweep(Wave::Sine, 660, 3520, 0.75f);
  Samples s = synth::mix({{saw, 0, 0.6f}, {octave, 0, 0.4f}});
  synth::tremolo(s, 22, 0.45f);
  synth::apply_envelope(s, Envelope::adsr(0.03f, 0.1f, 0.85f, 0.25f));
  return s;
}

// A crunchy noise burst with a falling pitch.
Samples ballBreak() {
  synth::Noise grit{.seconds = 0.5f, .seed = 3, .lowpassHz = 7000, .lowpassEndHz = 250};
  Samples burst = synth::noise(grit);
  crunch(burst, 2, 14);
  Samples drop = lowPassed(synth::sweep(Wave::Square, 260, 55, 0.5f), 1500);
  Samples s = synth::mix({{burst, 0, 1.0f}, {drop, 0, 0.45f}});
  synth::apply_envelope(s, Envelope::percussive(0.002f, 0.48f));
  return s;
}

// A harsh short buzz: two detuned bright waves beating against each other.
Samples wrongHit() {
  Samples saw = synth::sweep(Wave::Saw, 200, 170, 0.22f);
  Samples square = synth::sweep(Wave::Square, 212, 181, 0.22f);
  Samples s = lowPassed(synth::mix({{saw, 0, 0.6f}, {square, 0, 0.5f}}), 4500);
  synth::apply_envelope(s, Envelope::adsr(0.002f, 0.04f, 0.75f, 0.06f));
  return s;
}

// A crisp glassy tick: a few high inharmonic partials over a tiny strike.
Samples ringBreak() {
  return synth::mix({{ping(2650, 0.11f), 0, 1.0f},
                     {ping(4290, 0.07f), 0, 0.6f},
                     {ping(6870, 0.045f), 0, 0.35f},
                     {click(0.006f, 11, 3000), 0, 0.5f}});
}

// A three-note major arpeggio (C5, E5, G5).
Samples lvlClear() {
  const float notes[] = {synth::note_hz(3), synth::note_hz(7), synth::note_hz(10)};
  const float octaves[] = {notes[0] * 2, notes[1] * 2, notes[2] * 2};
  synth::Tone base{.wave = Wave::Triangle, .seconds = 0.42f};
  Samples body = synth::arpeggio(base, Envelope::percussive(0.006f, 0.41f), notes, 0.11f);
  synth::Tone bell{.wave = Wave::Sine, .seconds = 0.3f};
  Samples shine = synth::arpeggio(bell, Envelope::percussive(0.004f, 0.29f), octaves, 0.11f);
  return synth::mix({{body, 0, 0.8f}, {shine, 0, 0.3f}});
}

// A low double buzz.
Samples netErr() {
  Samples buzz = lowPassed(synth::mix({{synth::tone(Wave::Square, 110, 0.14f), 0, 0.6f},
                                       {synth::tone(Wave::Saw, 116.5f, 0.14f), 0, 0.5f}}),
                           1400);
  synth::apply_envelope(buzz, Envelope::adsr(0.005f, 0.02f, 0.85f, 0.03f));
  return synth::mix({{buzz, 0, 1.0f}, {buzz, 0.2f, 1.0f}});
}

// A metallic clang: the inharmonic modes of a struck bar, each ringing for
// its own time, over a bright strike.
Samples spikeHit() {
  const float fundamental = 410;
  return synth::mix({{ping(fundamental, 0.58f), 0, 1.0f},
                     {ping(fundamental * 1.503f, 0.42f), 0, 0.5f},
                     {ping(fundamental * 2.756f, 0.34f), 0, 0.7f},
                     {ping(fundamental * 5.404f, 0.2f), 0, 0.45f},
                     {ping(fundamental * 8.933f, 0.12f), 0, 0.3f},
                     {click(0.008f, 17, 2000), 0, 0.6f}});
}

// A coin jingle: four small coins landing one after another.
Samples spinWheel() {
  const float pitches[] = {1976, 2349, 2093, 2637};
  std::vector<synth::Layer> layers;
  for (int i = 0; i < 4; ++i) {
    float at = 0.075f * float(i);
    layers.push_back({ping(pitches[i], 0.2f), at, 1.0f});
    layers.push_back({ping(pitches[i] * 2.71f, 0.1f), at, 0.4f});
    layers.push_back({click(0.004f, 23 + uint32_t(i), 4000), at, 0.3f});
  }
  return synth::mix(layers);
}

// A short soft click.
Samples buttonTap() {
  Samples tick = shaped(synth::sweep(Wave::Sine, 1500, 600, 0.035f),
                        Envelope::percussive(0.0015f, 0.0335f));
  Samples touch = shaped(lowPassed(synth::noise(0.01f, 31), 3000),
                         Envelope::percussive(0.0005f, 0.0095f));
  return lowPassed(synth::mix({{tick, 0, 1.0f}, {touch, 0, 0.3f}}), 5000);
}

// A dull thunk: a short knock on something soft.
Samples noEnoughCoin() {
  Samples body = shaped(lowPassed(synth::sweep(Wave::Triangle, 170, 95, 0.2f), 900),
                        Envelope::percussive(0.003f, 0.197f));
  Samples knock = shaped(lowPassed(synth::noise(0.035f, 37), 600),
                         Envelope::percussive(0.001f, 0.034f));
  return synth::mix({{body, 0, 1.0f}, {knock, 0, 0.5f}});
}

// A fanfare of four notes (G4, C5, E5, then a held G5), brassy.
Samples finalSelect() {
  const float notes[] = {synth::note_hz(-2), synth::note_hz(3), synth::note_hz(7),
                         synth::note_hz(10)};
  std::vector<synth::Layer> layers;
  for (int i = 0; i < 4; ++i) {
    bool last = i == 3;
    synth::Tone note{.wave = Wave::Saw,
                     .hz = notes[i],
                     .seconds = last ? 0.55f : 0.14f,
                     .vibratoHz = last ? 5.5f : 0.0f,
                     .vibratoDepth = last ? 0.012f : 0.0f};
    Samples s = lowPassed(synth::tone(note), 2800);
    synth::apply_envelope(s, Envelope::adsr(0.012f, 0.05f, 0.75f, last ? 0.3f : 0.05f));
    layers.push_back({std::move(s), 0.13f * float(i), 1.0f});
  }
  return synth::mix(layers);
}

// A short tick, restarted every 0.15 s while the wheel turns.
Samples wheelRun() {
  Samples flap = shaped(highPassed(synth::noise(0.035f, 41), 1200),
                        Envelope::percussive(0.0005f, 0.0345f));
  Samples knock = ping(1100, 0.03f);
  return synth::mix({{flap, 0, 1.0f}, {knock, 0, 0.5f}});
}

// A whoosh that swells and opens.
Samples spin() {
  synth::Noise air{.seconds = 0.55f, .seed = 7, .lowpassHz = 500, .lowpassEndHz = 3500};
  Samples s = highPassed(synth::noise(air), 250);
  synth::apply_envelope(s, Envelope::adsr(0.25f, 0.05f, 0.8f, 0.25f));
  return s;
}

// A long downward whoosh with a falling tone under it.
Samples slowOut() {
  synth::Noise air{.seconds = 1.4f, .seed = 5, .lowpassHz = 4500, .lowpassEndHz = 150};
  Samples whoosh = highPassed(synth::noise(air), 60);
  Samples fall = synth::sweep(Wave::Sine, 520, 70, 1.4f);
  Samples s = synth::mix({{whoosh, 0, 1.0f}, {fall, 0, 0.25f}});
  synth::apply_envelope(s, Envelope::adsr(0.08f, 0.3f, 0.75f, 0.7f));
  return s;
}

// A high tick.
Samples randomCount() {
  return synth::mix({{ping(4000, 0.045f, 0.0008f), 0, 1.0f},
                     {ping(6000, 0.03f, 0.0008f), 0, 0.3f}});
}

// A soft low thud (the ball landing).
Samples ballSplash() {
  Samples body = shaped(synth::sweep(Wave::Sine, 130, 55, 0.18f),
                        Envelope::percussive(0.006f, 0.174f));
  Samples soft = shaped(lowPassed(synth::noise(0.06f, 43), 250),
                        Envelope::percussive(0.003f, 0.057f));
  return synth::mix({{body, 0, 1.0f}, {soft, 0, 0.4f}});
}

// A glassy shatter: an impact, a hiss of fine pieces and many small shards.
Samples stackBreak() {
  rt::Random scatter(0x5eedu);
  std::vector<synth::Layer> layers;
  layers.push_back({shaped(synth::sweep(Wave::Sine, 600, 300, 0.06f),
                           Envelope::percussive(0.001f, 0.059f)),
                    0, 0.3f});
  layers.push_back({shaped(highPassed(synth::noise(0.4f, 47), 2500),
                           Envelope::percussive(0.002f, 0.35f)),
                    0, 0.35f});
  for (int i = 0; i < 22; ++i) {
    float at = scatter.floatRange(0.0f, 0.3f);
    float hz = scatter.floatRange(2500.0f, 7500.0f);
    float ring = scatter.floatRange(0.04f, 0.12f);
    layers.push_back({ping(hz, ring), at, scatter.floatRange(0.2f, 0.5f)});
  }
  return synth::mix(layers);
}

// A bigger chord (C major over two octaves, strummed) with sparkle.
Samples finalClear() {
  const float notes[] = {synth::note_hz(-9), synth::note_hz(-5), synth::note_hz(-2),
                         synth::note_hz(3),  synth::note_hz(7),  synth::note_hz(10)};
  const Envelope swell = Envelope::adsr(0.02f, 0.35f, 0.55f, 0.6f);
  Samples warm = synth::arpeggio({.wave = Wave::Triangle, .seconds = 1.3f}, swell, notes, 0.015f);
  Samples bright =
      lowPassed(synth::arpeggio({.wave = Wave::Saw, .seconds = 1.3f}, swell, notes, 0.015f), 3000);
  std::vector<synth::Layer> layers{{std::move(warm), 0, 0.6f}, {std::move(bright), 0, 0.35f}};
  // Sparkle: bell-like pings on the chord's notes, three octaves up.
  rt::Random scatter(0xc1ea5u);
  for (int i = 0; i < 14; ++i) {
    float hz = notes[scatter.intRange(0, 6)] * 8.0f;
    layers.push_back({ping(hz, 0.12f), scatter.floatRange(0.05f, 0.9f), 0.25f});
  }
  return synth::mix(layers);
}

// Scales `s` to the shared loudness, never past the peak limit.
void normalizeLoudness(Samples& s) {
  float loudness = clip_loudness(s);
  float peak = synth::peak(s);
  if (loudness <= 0.0f || peak <= 0.0f) return;
  float factor = std::min(kClipLoudness / loudness, kMaxClipPeak / peak);
  synth::gain(s, factor);
}

// The clip is synthesised the first time it plays, so start-up pays nothing.
rt::ClipPtr finish(const char* name, Samples (*synthesise)()) {
  return rt::AudioClip::deferred(name, [synthesise] {
    Samples s = synthesise();
    s.resize(std::min(s.size(), synth::sample_count(kMaxClipSeconds)));
    fadeTail(s, 0.004f);
    normalizeLoudness(s);
    return s;
  });
}

}  // namespace

float clip_loudness(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  Samples heard(samples.begin(), samples.end());
  synth::high_pass(heard, 200);
  size_t window = std::min(heard.size(), synth::sample_count(0.05f));
  double sum = 0;
  for (size_t i = 0; i < window; ++i) sum += double(heard[i]) * heard[i];
  double loudest = sum;
  for (size_t i = window; i < heard.size(); ++i) {
    sum += double(heard[i]) * heard[i] - double(heard[i - window]) * heard[i - window];
    loudest = std::max(loudest, sum);
  }
  return float(std::sqrt(std::max(loudest, 0.0) / double(window)));
}

SoundClips makeSoundClips() {
  SoundClips c;
  c.jumpClip = finish("jumpClip", jump);
  c.boostInClip = finish("boostInClip", boostIn);
  c.ballBreakClip = finish("ballBreakClip", ballBreak);
  c.wrongHitClip = finish("wrongHitClip", wrongHit);
  c.ringBreakClip = finish("ringBreakClip", ringBreak);
  c.lvlClearClip = finish("lvlClearClip", lvlClear);
  c.netErrClip = finish("netErrClip", netErr);
  c.spikeHitClip = finish("spikeHitClip", spikeHit);
  c.spinWheelClip = finish("spinWheelClip", spinWheel);
  c.buttonTapClip = finish("buttonTapClip", buttonTap);
  c.noEnoughCoinClip = finish("noEnoughCoinClip", noEnoughCoin);
  c.finalSelectClip = finish("finalSelectClip", finalSelect);
  c.wheelRunClip = finish("wheelRunClip", wheelRun);
  c.spinClip = finish("spinClip", spin);
  c.slowOutClip = finish("slowOutClip", slowOut);
  c.randomCountClip = finish("randomCountClip", randomCount);
  c.ballSplashh = finish("ballSplashh", ballSplash);
  c.stackBreal = finish("stackBreal", stackBreak);
  c.finalClearClip = finish("finalClearClip", finalClear);
  return c;
}

std::array<rt::ClipPtr, 19> allSoundClips(const SoundClips& c) {
  return {c.jumpClip,        c.boostInClip,      c.ballBreakClip,   c.wrongHitClip,
          c.ringBreakClip,   c.lvlClearClip,     c.netErrClip,      c.spikeHitClip,
          c.spinWheelClip,   c.buttonTapClip,    c.noEnoughCoinClip, c.finalSelectClip,
          c.wheelRunClip,    c.spinClip,         c.slowOutClip,     c.randomCountClip,
          c.ballSplashh,     c.stackBreal,       c.finalClearClip};
}

void assignSoundClips(SoundManager& m, const SoundClips& c) {
  m.jumpClip = c.jumpClip;
  m.boostInClip = c.boostInClip;
  m.ballBreakClip = c.ballBreakClip;
  m.wrongHitClip = c.wrongHitClip;
  m.ringBreakClip = c.ringBreakClip;
  m.lvlClearClip = c.lvlClearClip;
  m.netErrClip = c.netErrClip;
  m.spikeHitClip = c.spikeHitClip;
  m.spinWheelClip = c.spinWheelClip;
  m.buttonTapClip = c.buttonTapClip;
  m.noEnoughCoinClip = c.noEnoughCoinClip;
  m.finalSelectClip = c.finalSelectClip;
  m.wheelRunClip = c.wheelRunClip;
  m.spinClip = c.spinClip;
  m.slowOutClip = c.slowOutClip;
  m.randomCountClip = c.randomCountClip;
  m.ballSplashh = c.ballSplashh;
  m.stackBreal = c.stackBreal;
  m.finalClearClip = c.finalClearClip;
}

}  // namespace game
