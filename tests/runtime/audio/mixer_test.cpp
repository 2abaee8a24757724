// The mixer: voices overlap, end on exact game frames, loop, stop, scale by
// volume, are limited, recorded, and behave the same without any output.
#include "runtime/audio/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/scene/Time.h"

namespace rt {
namespace {

// 48000 / 60 = 800. The sample counts and frame counts in these tests are derived from it.
constexpr size_t kFrameSamples = 800;  // one 60 Hz frame at 48 kHz

ClipPtr constantClip(const char* name, size_t samples, float value) {
  return AudioClip::create(name, std::vector<float>(samples, value));
}

// A clip whose every sample differs, so offsets and wrap-around show up.
ClipPtr rampClip(const char* name, size_t samples) {
  // Values climb from 0 to just under 0.5, leaving headroom for a second voice before the limiter
  // starts to bend the sum.
  std::vector<float> s(samples);
  for (size_t i = 0; i < samples; ++i) s[i] = 0.5f * float(i) / float(samples);
  return AudioClip::create(name, std::move(s));
}

// Records what the mixer sends: the size of each submit call and all samples joined in order. The
// samples are copied, since a span does not own the data it points to.
class CaptureOutput : public AudioOutput {
 public:
  void submit(std::span<const float> samples) override {
    chunks.push_back(samples.size());
    all.insert(all.end(), samples.begin(), samples.end());
  }
  std::vector<size_t> chunks;
  std::vector<float> all;
};

TEST(Mixer, FrameIsExactlyEightHundredSamples) {
  EXPECT_EQ(Mixer::samplesFor(Time::kFrameSeconds), kFrameSamples);
  EXPECT_EQ(Mixer::samplesFor(0.1f), 4800u);
  // Negative and NaN durations must give zero. Converting either straight to an unsigned count
  // would be undefined in C++ and could yield a huge length.
  EXPECT_EQ(Mixer::samplesFor(-1.0f), 0u);
  EXPECT_EQ(Mixer::samplesFor(std::nanf("")), 0u);
}

// A clip of L samples started before frame 1 is playing after k frames while
// k * 800 < L, so it stops after exactly ceil(L / 800) frames.
TEST(Mixer, VoiceEndsOnTheFirstFrameThatCoversTheClip) {
  struct Case {
    size_t samples;
    int framesPlaying;
  };
  // The lengths sit on both sides of frame boundaries: 800 samples end with frame 1, while 801
  // leave one sample over and need frame 2. 72000 / 800 = 90 shows that no rounding error builds
  // up over a longer run.
  const Case cases[] = {{1, 1},    {799, 1},  {800, 1},    {801, 2},
                        {4800, 6}, {4801, 7}, {72000, 90}, {72001, 91}};
  for (const Case& c : cases) {
    for (bool rendering : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.samples << " samples, rendering " << rendering);
      Mixer mixer;
      // Keeping PCM makes the mixer render although it has no output, so both the rendering and
      // the counting-only path are held to the same frame counts.
      mixer.setKeepPcm(rendering);
      VoiceId id = mixer.play(constantClip("c", c.samples, 0.1f));
      ASSERT_TRUE(mixer.isPlaying(id));
      int frames = 0;
      // The limit of 1000 turns a voice that never ends into a failed comparison instead of a
      // hang. The longest case needs 91 frames.
      while (mixer.isPlaying(id) && frames < 1000) {
        mixer.advance(Time::kFrameSeconds);
        ++frames;
      }
      EXPECT_EQ(frames, c.framesPlaying);
      EXPECT_EQ(mixer.voiceCount(), 0u);
    }
  }
}

TEST(Mixer, LongFramesAdvanceByTheirLength) {
  Mixer mixer;
  VoiceId id = mixer.play(constantClip("c", 9600, 0.1f));  // 0.2 s
  mixer.advance(0.1f);
  EXPECT_TRUE(mixer.isPlaying(id));
  // 0.1 s is 4800 of the 9600 samples, and 4800 / 48000 gives the position back exactly enough for
  // a double comparison.
  EXPECT_DOUBLE_EQ(mixer.positionSeconds(id), 0.1);
  mixer.advance(0.1f);
  EXPECT_FALSE(mixer.isPlaying(id));
  // An ended voice reports -1, which cannot be confused with a voice still at position 0.
  EXPECT_EQ(mixer.positionSeconds(id), -1.0);
}

TEST(Mixer, OverlappingVoicesAreSummed) {
  ClipPtr a = rampClip("a", 3000);
  ClipPtr b = constantClip("b", 2000, 0.25f);
  Mixer mixer;
  mixer.setKeepPcm(true);
  VoiceId va = mixer.play(a);
  mixer.advance(Time::kFrameSeconds);
  // Clip b starts at output sample 800 and ends at 2800, inside clip a, which ends at 3000. The
  // output thus passes through a alone, both, a alone again, then silence.
  VoiceId vb = mixer.play(b);  // one frame later
  EXPECT_TRUE(mixer.isPlaying(va));
  EXPECT_TRUE(mixer.isPlaying(vb));
  EXPECT_EQ(mixer.voiceCount(), 2u);
  for (int i = 0; i < 4; ++i) mixer.advance(Time::kFrameSeconds);

  const std::vector<float>& pcm = mixer.pcm();
  ASSERT_EQ(pcm.size(), 5 * kFrameSamples);
  for (size_t i = 0; i < pcm.size(); ++i) {
    // The expectation is a plain sum with no limiter curve. That holds because the loudest point
    // is about 0.47 + 0.25 = 0.72, below the knee.
    float expected = (i < 3000 ? a->samples()[i] : 0.0f);
    // The first test guards the second: for i below 800 the unsigned subtraction would wrap to a
    // huge number.
    if (i >= kFrameSamples && i - kFrameSamples < 2000) expected += 0.25f;
    ASSERT_FLOAT_EQ(pcm[i], expected) << "sample " << i;
  }
}

TEST(Mixer, VolumeScalesTheVoice) {
  Mixer mixer;
  mixer.setKeepPcm(true);
  // 0.5 * 0.4 = 0.2 is the whole output, because the second voice plays at volume 0 and must add
  // nothing.
  mixer.play(constantClip("c", 4 * kFrameSamples, 0.5f), 0.4f);
  mixer.play(constantClip("silent", 4 * kFrameSamples, 0.5f), 0.0f);
  mixer.advance(Time::kFrameSeconds);
  for (float s : mixer.pcm()) ASSERT_FLOAT_EQ(s, 0.2f);
}

TEST(Mixer, VolumeOutOfRangeIsClamped) {
  Mixer mixer;
  mixer.setRecordStarts(true);
  mixer.play(constantClip("loud", 10, 0.1f), 3.0f);
  mixer.play(constantClip("neg", 10, 0.1f), -1.0f);
  // NaN compares false with everything, so an ordinary range check can let it through. It has to
  // end up as silence, not spread into the mix.
  mixer.play(constantClip("nan", 10, 0.1f), std::nanf(""));
  // Starts are recorded by play() itself, so no advance is needed before reading them.
  ASSERT_EQ(mixer.starts().size(), 3u);
  EXPECT_EQ(mixer.starts()[0].volume, 1.0f);
  EXPECT_EQ(mixer.starts()[1].volume, 0.0f);
  EXPECT_EQ(mixer.starts()[2].volume, 0.0f);
}

TEST(Mixer, VolumeChangeWhilePlayingRampsOverOneFrame) {
  Mixer mixer;
  mixer.setKeepPcm(true);
  VoiceId id = mixer.play(constantClip("c", 10 * kFrameSamples, 0.5f), 1.0f);
  mixer.advance(Time::kFrameSeconds);
  // The level has to fall from 0.5 * 1.0 to 0.5 * 0.2 = 0.1 across the next 800 samples, about
  // 0.0005 per sample. A sudden jump would be heard as a click.
  mixer.setVolume(id, 0.2f);
  mixer.advance(Time::kFrameSeconds);
  mixer.advance(Time::kFrameSeconds);
  const std::vector<float>& pcm = mixer.pcm();
  // The ramp moves steadily from the old level to the new one...
  for (size_t i = kFrameSamples + 1; i < 2 * kFrameSamples; ++i) ASSERT_LT(pcm[i], pcm[i - 1]);
  // The last sample of the ramp frame must already be at the target, or the next frame would begin
  // with a step.
  EXPECT_NEAR(pcm[2 * kFrameSamples - 1], 0.1f, 1e-6f);
  // ...and the next frame is at the new level throughout.
  for (size_t i = 2 * kFrameSamples; i < 3 * kFrameSamples; ++i) ASSERT_FLOAT_EQ(pcm[i], 0.1f);
}

TEST(Mixer, LoopingVoiceWrapsAndKeepsPlaying) {
  // 700 is shorter than a frame and does not divide 800, so every frame wraps at least once, at a
  // different place from the frame before.
  ClipPtr clip = rampClip("loop", 700);
  Mixer mixer;
  mixer.setKeepPcm(true);
  VoiceId id = mixer.play(clip, 1.0f, true);
  for (int i = 0; i < 100; ++i) mixer.advance(Time::kFrameSeconds);
  EXPECT_TRUE(mixer.isPlaying(id));
  // 100 frames are 80000 samples; 80000 % 700 = 200, so the position is 200 / 48000 s into the
  // current pass, not the total time played.
  EXPECT_DOUBLE_EQ(mixer.positionSeconds(id), double(100 * kFrameSamples % 700) / 48000.0);
  const std::vector<float>& pcm = mixer.pcm();
  // Exact equality is possible because volume 1 and levels under the knee leave samples unchanged.
  // One sample lost or repeated at a wrap would shift everything after it.
  for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], clip->samples()[i % 700]) << i;
}

TEST(Mixer, LoopTurnedOffEndsAtTheEndOfTheCurrentPass) {
  Mixer mixer;
  VoiceId id = mixer.play(constantClip("loop", 2000, 0.1f), 1.0f, true);
  for (int i = 0; i < 3; ++i) mixer.advance(Time::kFrameSeconds);  // 2400: 400 into pass 2
  mixer.setLoop(id, false);
  mixer.advance(Time::kFrameSeconds);  // 1200
  EXPECT_TRUE(mixer.isPlaying(id));
  mixer.advance(Time::kFrameSeconds);  // 2000 reached
  EXPECT_FALSE(mixer.isPlaying(id));
}

TEST(Mixer, StoppedVoiceIsSilentAndItsIdStaysDead) {
  Mixer mixer;
  mixer.setKeepPcm(true);
  ClipPtr clip = constantClip("c", 10 * kFrameSamples, 0.3f);
  VoiceId first = mixer.play(clip);
  mixer.advance(Time::kFrameSeconds);
  mixer.stop(first);
  EXPECT_FALSE(mixer.isPlaying(first));
  VoiceId second = mixer.play(clip);
  EXPECT_NE(first, second);
  mixer.stop(first);  // stale id: must not touch the new voice
  EXPECT_TRUE(mixer.isPlaying(second));
  mixer.stopAll();
  mixer.advance(Time::kFrameSeconds);
  // Frame 1 holds sound and frame 2 is silent but still rendered at full length. The second voice
  // was stopped before any frame could play it.
  ASSERT_EQ(mixer.pcm().size(), 2 * kFrameSamples);
  for (size_t i = kFrameSamples; i < 2 * kFrameSamples; ++i) ASSERT_EQ(mixer.pcm()[i], 0.0f);
}

TEST(Mixer, MissingOrEmptyClipStartsNothing) {
  Mixer mixer;
  mixer.setRecordStarts(true);
  EXPECT_EQ(mixer.play(nullptr), kNoVoice);
  EXPECT_EQ(mixer.play(AudioClip::create("empty", {}), 1.0f, true), kNoVoice);
  EXPECT_EQ(mixer.voiceCount(), 0u);
  EXPECT_TRUE(mixer.starts().empty());
  mixer.advance(Time::kFrameSeconds);  // an empty looping clip must not spin
}

TEST(Mixer, RecordsEveryStartWithFrameTimeVolumeAndLoop) {
  Mixer mixer;
  mixer.setRecordStarts(true);
  ClipPtr jump = constantClip("jump", 100, 0.1f);
  ClipPtr wheel = constantClip("wheel", 100, 0.1f);
  mixer.play(jump, 0.85f);
  mixer.advance(Time::kFrameSeconds);
  mixer.advance(Time::kFrameSeconds);
  // A start at volume 0 is still recorded, so the log shows what was asked for and not only what
  // could be heard.
  mixer.play(wheel, 0.0f, true);
  mixer.play(wheel, 0.65f, false);

  const std::vector<VoiceStart>& s = mixer.starts();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].frame, 0);
  EXPECT_EQ(s[0].clip, "jump");
  EXPECT_FLOAT_EQ(s[0].volume, 0.85f);
  EXPECT_FALSE(s[0].loop);
  // The frame number counts the advances finished before the start: two here, hence a time of 1600
  // / 48000 s.
  EXPECT_EQ(s[1].frame, 2);
  EXPECT_DOUBLE_EQ(s[1].time, 2.0 * kFrameSamples / 48000.0);
  EXPECT_EQ(s[1].clip, "wheel");
  EXPECT_EQ(s[1].volume, 0.0f);
  EXPECT_TRUE(s[1].loop);
  EXPECT_FLOAT_EQ(s[2].volume, 0.65f);

  mixer.clearRecording();
  EXPECT_TRUE(mixer.starts().empty());
}

TEST(Mixer, LimiterKeepsOverlapsInsideFullScale) {
  // Below the knee nothing changes; above it the curve keeps rising (until
  // float precision saturates it) and never passes full scale.
  for (float x : {0.0f, 0.3f, -0.5f, Mixer::kLimiterKnee}) EXPECT_EQ(Mixer::limit(x), x);
  float previous = Mixer::kLimiterKnee;
  for (float x = 0.81f; x < 20.0f; x *= 1.1f) {
    float y = Mixer::limit(x);
    // Close to the knee, steps of 10 % are far enough apart to demand a strict rise. Further up,
    // neighbouring results may round to the same float, so equality is accepted.
    if (x < 1.5f)
      EXPECT_GT(y, previous) << x;
    else
      EXPECT_GE(y, previous) << x;
    EXPECT_LE(y, 1.0f) << x;
    // The curve is odd: negative peaks are bent exactly like positive ones, which keeps the wave
    // symmetric.
    EXPECT_EQ(Mixer::limit(-x), -y);
    previous = y;
  }

  Mixer mixer;
  mixer.setKeepPcm(true);
  // Eight voices at 0.9 add up to 7.2 before limiting, far beyond full scale. The result must stay
  // within 1.0 and still be louder than a single voice.
  for (int i = 0; i < 8; ++i) mixer.play(constantClip("loud", kFrameSamples, 0.9f));
  mixer.advance(Time::kFrameSeconds);
  for (float s : mixer.pcm()) {
    ASSERT_GT(s, 0.9f);
    ASSERT_LE(s, 1.0f);
  }
}

TEST(Mixer, OutputGetsEachFramesSamples) {
  CaptureOutput out;
  Mixer mixer;
  // The mixer is given a plain pointer, and the output is declared first so that it outlives the
  // mixer.
  mixer.setOutput(&out);
  mixer.play(constantClip("c", 1000, 0.25f));
  mixer.advance(Time::kFrameSeconds);
  mixer.advance(Time::kFrameSeconds);
  mixer.advance(0.0f);  // nothing to send
  // An advance of zero length must not make an empty submit call, though it still counts as a
  // frame below.
  ASSERT_EQ(out.chunks, (std::vector<size_t>{kFrameSamples, kFrameSamples}));
  // The clip covers all of chunk 1 and 200 samples of chunk 2. The other 600 are zeros, since an
  // output gets full frames even after the sound has ended.
  for (size_t i = 0; i < out.all.size(); ++i) ASSERT_EQ(out.all[i], i < 1000 ? 0.25f : 0.0f);
  EXPECT_EQ(mixer.frame(), 3);
}

// Headless (no output, no recording) renders nothing but must report exactly
// the same voices playing on every frame as a mixer that renders.
TEST(Mixer, WithoutOutputVoicesAdvanceTheSame) {
  CaptureOutput out;
  Mixer silent, rendering;
  rendering.setOutput(&out);
  std::vector<VoiceId> a, b;
  // Chosen around the 800-sample frame: shorter than one, exactly two, one sample past three, and
  // 6000, which outlasts the five frames until the next start and so overlaps it.
  const size_t lengths[] = {500, 1600, 2401, 6000};
  for (int frame = 0; frame < 30; ++frame) {
    if (frame % 5 == 0) {
      ClipPtr clip = constantClip("c", lengths[frame / 5 % 4], 0.1f);
      // Only the third start loops, with 2401 samples. It keeps playing to the end, so wrapped
      // positions are compared as well.
      bool loop = frame == 10;
      a.push_back(silent.play(clip, 0.5f, loop));
      b.push_back(rendering.play(clip, 0.5f, loop));
    }
    silent.advance(Time::kFrameSeconds);
    rendering.advance(Time::kFrameSeconds);
    for (size_t i = 0; i < a.size(); ++i) {
      // Voices are paired by start order, because ids from two separate mixers need not be equal.
      ASSERT_EQ(silent.isPlaying(a[i]), rendering.isPlaying(b[i])) << frame << " voice " << i;
      ASSERT_EQ(silent.positionSeconds(a[i]), rendering.positionSeconds(b[i]));
    }
  }
  // All 30 frames are submitted, including those in which no voice was playing.
  EXPECT_EQ(out.all.size(), 30 * kFrameSamples);
  EXPECT_TRUE(silent.pcm().empty());
}

TEST(AudioClip, NonFiniteSamplesBecomeSilence) {
  ClipPtr clip = AudioClip::create("bad", {0.5f, std::nanf(""), INFINITY, -0.25f});
  EXPECT_EQ(clip->sampleCount(), 4u);
  EXPECT_EQ(clip->samples()[1], 0.0f);
  EXPECT_EQ(clip->samples()[2], 0.0f);
  EXPECT_EQ(clip->samples()[3], -0.25f);
  EXPECT_DOUBLE_EQ(AudioClip::create("s", std::vector<float>(24000))->lengthSeconds(), 0.5);
}

TEST(AudioClip, DeferredClipIsMadeOnceWhenFirstPlayed) {
  int made = 0;
  // The lambda holds a reference to the counter, which is declared first and outlives the clip.
  // The generator must not run until play() needs the samples.
  ClipPtr clip = AudioClip::deferred("later", [&made] {
    ++made;
    std::vector<float> s(1600, 0.25f);
    s[3] = std::numeric_limits<float>::quiet_NaN();
    return s;
  });
  EXPECT_EQ(clip->name(), "later");
  EXPECT_EQ(made, 0);
  Mixer mixer;
  mixer.setKeepPcm(true);
  VoiceId id = mixer.play(clip);
  EXPECT_EQ(made, 1);
  // A second voice on the same clip has to reuse the samples already made, so the counter stays at
  // 1.
  mixer.play(clip);
  mixer.advance(1.0f / 60.0f);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(mixer.isPlaying(id));
  EXPECT_EQ(clip->sampleCount(), 1600u);
  EXPECT_EQ(clip->samples()[3], 0.0f);  // a bad sample is silenced like an eager clip's
  // Two voices started together give 0.25 + 0.25 = 0.5.
  EXPECT_FLOAT_EQ(mixer.pcm()[0], 0.5f);
}

}  // namespace
}  // namespace rt
