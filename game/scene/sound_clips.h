// The game's sound clips, synthesised the first time each plays (no sound
// files).
//
// Every clip is normalised to one loudness (see kClipLoudness), so that the
// volume each sound event plays at (the table in SoundManager.cpp) alone sets
// the balance between the events. Each clip is named after its field.
#pragma once

#include <array>
#include <span>

#include "runtime/audio/AudioClip.h"

namespace game {

class SoundManager;

struct SoundClips {
  rt::ClipPtr jumpClip, boostInClip, ballBreakClip, wrongHitClip, ringBreakClip, lvlClearClip,
      netErrClip, spikeHitClip, spinWheelClip, buttonTapClip, noEnoughCoinClip, finalSelectClip,
      wheelRunClip, spinClip, slowOutClip, randomCountClip, ballSplashh, stackBreal,
      finalClearClip;
};

// The longest clip; the wheel's tick is shorter than its restart period.
inline constexpr float kMaxClipSeconds = 1.5f;
// Every clip's loudness (see clip_loudness) unless its peak would pass
// kMaxClipPeak first, as very short ticks and low thuds do.
inline constexpr float kClipLoudness = 0.2f;
// The mixer's limiter starts at 0.8, so one clip at full volume passes it
// untouched.
inline constexpr float kMaxClipPeak = 0.8f;

// Deterministic: the same clips, sample for sample, on every run.
SoundClips makeSoundClips();

// All 19 clips in field order, for tools and tests that go over every clip.
std::array<rt::ClipPtr, 19> allSoundClips(const SoundClips& clips);

// Hands every clip to the manager's field of the same name.
void assignSoundClips(SoundManager& manager, const SoundClips& clips);

// A rough measure of how loud a clip sounds: the RMS of its loudest 50 ms,
// measured after a gentle high-pass at 200 Hz because the ear hears low
// notes as quieter than their level.
float clip_loudness(std::span<const float> samples);

}  // namespace game
