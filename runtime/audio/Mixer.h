// Mixer: any number of overlapping voices, advanced by game frames.
//
// A voice's position moves only in advance(), which the game calls once per
// frame with the unscaled frame time. Whether a voice is still playing
// therefore depends on the frames elapsed and the clip's length alone, never on
// the sound device: a clip of length L started during frame f is playing until
// the end of the first frame whose elapsed time (counted from the start of
// frame f's interval) is at least L. A looping voice plays until stopped.
//
// Each advance renders the interval's samples, sums the voices, runs them
// through a soft limiter so overlapping sounds never wrap, and hands them to
// the output (a device backend) if there is one. Without an output and without
// PCM recording nothing is rendered: voices only move on.
//
// Single-threaded: every call comes from the main loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioOutput.h"

namespace rt {

// Identifies one start of one clip; a finished or stopped voice's id stays
// unique, so a stale id simply reads as not playing.
using VoiceId = uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// One recorded start of a voice (see Mixer::setRecordStarts).
struct VoiceStart {
  int64_t frame;     // the mixer's frame number: advances made before the start
  double time;       // mixer seconds advanced before the start
  std::string clip;  // the clip's name
  float volume;
  bool loop;
};

class Mixer {
 public:
  // Samples at or below this level pass untouched; above it they bend smoothly
  // towards full scale and never pass it.
  static constexpr float kLimiterKnee = 0.8f;

  // Starts `clip` from its beginning. Volume is a linear gain clamped to
  // [0, 1] (a voice at volume 0 still plays and ends on time). A missing or
  // empty clip starts nothing and returns kNoVoice.
  VoiceId play(ClipPtr clip, float volume = 1.0f, bool loop = false);
  void stop(VoiceId id);
  void stopAll();
  bool isPlaying(VoiceId id) const;
  // Changes apply from the next advance on; a volume change is ramped over
  // that interval so it does not click.
  void setVolume(VoiceId id, float volume);
  void setLoop(VoiceId id, bool loop);
  // Seconds into the clip, or -1 when the voice is not playing.
  double positionSeconds(VoiceId id) const;
  size_t voiceCount() const { return voices_.size(); }

  // Moves every voice on by `seconds` (negative or NaN counts as 0), rendering
  // the interval if anything listens, and ends the voices that ran out.
  void advance(float seconds);
  int64_t frame() const { return frame_; }
  double time() const { return double(samplesAdvanced_) / AudioClip::kSampleRate; }
  // The number of samples an advance of `seconds` covers.
  static size_t samplesFor(float seconds);

  // Not owned; nullptr (the default) renders for nobody.
  void setOutput(AudioOutput* output) { output_ = output; }
  AudioOutput* output() const { return output_; }

  // ---- recording, for tests ----
  void setRecordStarts(bool on) { recordStarts_ = on; }
  const std::vector<VoiceStart>& starts() const { return starts_; }
  // Keeps every mixed (limited) sample from now on.
  void setKeepPcm(bool on) { keepPcm_ = on; }
  const std::vector<float>& pcm() const { return pcm_; }
  void clearRecording();

  // The soft limiter applied to the sum of the voices.
  static float limit(float x);

 private:
  struct Voice {
    VoiceId id;
    ClipPtr clip;
    size_t position = 0;   // next sample to play
    float volume;          // wanted gain
    float renderedVolume;  // gain at the end of the last rendered interval
    bool loop;
  };
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  void render(Voice& v, size_t count);
  static void skip(Voice& v, size_t count);

  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  int64_t frame_ = 0;
  uint64_t samplesAdvanced_ = 0;
  AudioOutput* output_ = nullptr;
  std::vector<float> mix_;  // reused every frame

  bool recordStarts_ = false;
  bool keepPcm_ = false;
  std::vector<VoiceStart> starts_;
  std::vector<float> pcm_;
};

}  // namespace rt
