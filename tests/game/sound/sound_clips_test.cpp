// The synthesised clips: named after their fields, short, audible, balanced,
// different from each other, reproducible, and each with its character.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "clip_analysis.h"
#include "game/scene/sound_clips.h"
#include "runtime/audio/synth.h"

namespace game::test {
namespace {

const SoundClips& clips() {
  static const SoundClips made = makeSoundClips();
  return made;
}

TEST(SoundClips, EveryClipIsNamedAfterItsField) {
  const char* expected[] = {"jumpClip",        "boostInClip",      "ballBreakClip",
                            "wrongHitClip",    "ringBreakClip",    "lvlClearClip",
                            "netErrClip",      "spikeHitClip",     "spinWheelClip",
                            "buttonTapClip",   "noEnoughCoinClip", "finalSelectClip",
                            "wheelRunClip",    "spinClip",         "slowOutClip",
                            "randomCountClip", "ballSplashh",      "stackBreal",
                            "finalClearClip"};
  auto all = allSoundClips(clips());
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_TRUE(all[i]) << expected[i];
    EXPECT_EQ(all[i]->name(), expected[i]);
  }
}

TEST(SoundClips, ShortAudibleAndNormalised) {
  for (const rt::ClipPtr& clip : allSoundClips(clips())) {
    SCOPED_TRACE(clip->name());
    auto s = clip->samples();
    EXPECT_GT(clip->lengthSeconds(), 0.02);
    EXPECT_LE(clip->lengthSeconds(), kMaxClipSeconds);
    float peak = rt::synth::peak(s);
    EXPECT_LE(peak, kMaxClipPeak + 1e-5f);
    EXPECT_GT(rt::synth::rms(s), 0.01f);
    // One loudness for all, unless the peak limit stopped a spiky clip first.
    float loudness = clip_loudness(s);
    bool atLoudness = std::fabs(loudness - kClipLoudness) < 0.01f * kClipLoudness;
    bool atPeakLimit = std::fabs(peak - kMaxClipPeak) < 1e-4f && loudness < kClipLoudness;
    EXPECT_TRUE(atLoudness || atPeakLimit) << "loudness " << loudness << ", peak " << peak;
  }
}

TEST(SoundClips, WheelTickEndsBeforeItIsRestarted) {
  EXPECT_LT(clips().wheelRunClip->lengthSeconds(), 0.15);
}

TEST(SoundClips, AllNineteenAreDifferentSounds) {
  auto all = allSoundClips(clips());
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      SCOPED_TRACE(all[i]->name() + " vs " + all[j]->name());
      auto a = all[i]->samples();
      auto b = all[j]->samples();
      // Not the same sound, nor one a scaled or lengthened copy of the other:
      // their shared start must not correlate strongly.
      size_t n = std::min(a.size(), b.size());
      double ab = 0, aa = 0, bb = 0;
      for (size_t k = 0; k < n; ++k) {
        ab += double(a[k]) * b[k];
        aa += double(a[k]) * a[k];
        bb += double(b[k]) * b[k];
      }
      ASSERT_GT(aa * bb, 0.0);
      EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb), 0.9);
    }
}

TEST(SoundClips, SameClipsOnEveryRun) {
  SoundClips again = makeSoundClips();
  auto first = allSoundClips(clips());
  auto second = allSoundClips(again);
  for (size_t i = 0; i < first.size(); ++i) {
    auto a = first[i]->samples();
    auto b = second[i]->samples();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << first[i]->name();
  }
}

// The character of each sound, where a number can tell it: which way its
// pitch or brightness moves, and where its energy sits.
TEST(SoundClips, SoundsHaveTheirCharacter) {
  const SoundClips& c = clips();
  struct Motion {
    rt::ClipPtr clip;
    bool rises;
  };
  const Motion motions[] = {{c.jumpClip, true},      {c.boostInClip, true}, {c.spinClip, true},
                            {c.ballBreakClip, false}, {c.slowOutClip, false}};
  for (const Motion& m : motions) {
    SCOPED_TRACE(m.clip->name());
    double early = zero_crossing_hz(portion(m.clip->samples(), 0.05, 0.35));
    double late = zero_crossing_hz(portion(m.clip->samples(), 0.55, 0.85));
    if (m.rises)
      EXPECT_GT(late, early * 1.3);
    else
      EXPECT_LT(late, early / 1.3);
  }

  struct Band {
    rt::ClipPtr clip;
    double lowHz, highHz;
  };
  const Band bands[] = {
      {c.ballSplashh, 40, 200},        // a soft low thud
      {c.noEnoughCoinClip, 60, 250},   // a dull thunk
      {c.netErrClip, 90, 400},         // a low buzz
      {c.ringBreakClip, 2000, 8000},   // a glassy tick
      {c.randomCountClip, 3000, 8000}, // a high tick
      {c.spinWheelClip, 1500, 8000},   // coins
      {c.lvlClearClip, 500, 1100},     // C5 to G5
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(b.clip->name());
    double hz = dominant_hz(b.clip->samples());
    EXPECT_GE(hz, b.lowHz);
    EXPECT_LE(hz, b.highHz);
  }
}

TEST(SoundClips, LoudnessHearsLowNotesAsQuieter) {
  rt::synth::Samples low = rt::synth::tone(rt::synth::Wave::Sine, 80, 0.3f);
  rt::synth::Samples mid = rt::synth::tone(rt::synth::Wave::Sine, 1000, 0.3f);
  EXPECT_LT(clip_loudness(low), 0.6f * clip_loudness(mid));
  EXPECT_NEAR(clip_loudness(mid), std::sqrt(0.5f), 0.03f);  // a sine's RMS, barely filtered
  EXPECT_EQ(clip_loudness({}), 0.0f);
}

}  // namespace
}  // namespace game::test
