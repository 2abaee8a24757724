// AudioSource on scene objects: playing in game frames, overlapping sources,
// restarts, volume, and every way a source stops.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioSystem.h"

namespace rt {
namespace {

// Drives AudioSource through whole world frames and checks it from two sides: isPlaying() on the
// source, and the mixer's voice count, start records and kept samples. Each world frame mixes 800
// samples, and clips are built as a number of such frames at one constant value, so lengths and
// loudness can be worked out by hand. Playback moves on only when the world runs a frame, so the
// tests count frames between play() and each check.
constexpr size_t kFrameSamples = 800;

// Cuts the length to whole samples: 0.5 frames give 400 samples, and 3.01 give about 2408, just
// enough to reach into a fourth frame.
ClipPtr clipOfFrames(const char* name, double frames, float value = 0.2f) {
  return AudioClip::create(name, std::vector<float>(size_t(frames * kFrameSamples), value));
}

// Each test gets its own world and with it a new mixer, so voice counts and start records begin at
// zero.
class AudioSourceTest : public testing::Test {
 protected:
  AudioSourceTest() : audio(world.system<AudioSystem>()), mixer(audio.mixer()) {
    world.log().setEchoToStderr(false);
    // Captured because the refusal test looks for its warnings in this log.
    world.log().setCapture(true);
    mixer.setRecordStarts(true);
  }
  // Puts every source on an object of its own, so a test can deactivate or destroy one without
  // touching the others.
  AudioSource& makeSource(const char* name, ClipPtr clip, float volume = 1.0f) {
    AudioSource& s = world.createObject(name).addComponent<AudioSource>();
    s.setClip(std::move(clip));
    s.setVolume(volume);
    return s;
  }

  // Must stay declared before the two references: members are built in declaration order, and both
  // refer into a system that this world owns.
  World world;
  AudioSystem& audio;
  Mixer& mixer;
};

// Plays its source on the chosen update and notes isPlaying after each update.
class Prober : public Behaviour {
 public:
  // Plays before it notes, so the update that starts the sound already counts as playing. `source`
  // must be set before the first frame, since every update reads it.
  void update() override {
    ++updates;
    if (updates == playOn) source->play();
    playing.push_back(source->isPlaying());
  }
  AudioSource* source = nullptr;
  // Counted from 1, because `updates` is raised before the comparison; a value of 2 starts the
  // sound in the update noted at playing[1].
  int playOn = 1;
  int updates = 0;
  std::vector<bool> playing;
};

// The number of updates that report playing is the clip's length rounded up to whole frames, since
// a partly used frame still counts: 3.0 gives 3, but 3.01 gives 4.
TEST_F(AudioSourceTest, PlaysForExactlyItsClipsLengthInFrames) {
  struct Case {
    double frames;       // clip length in 60 Hz frames
    int updatesPlaying;  // updates (counting the one that starts it) reporting playing
  };
  const Case cases[] = {{0.5, 1}, {1.0, 1}, {3.0, 3}, {3.01, 4}, {10.5, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames");
    SceneObject& o = world.createObject("probe");
    AudioSource& source = o.addComponent<AudioSource>();
    source.setClip(clipOfFrames("c", c.frames));
    Prober& p = o.addComponent<Prober>();
    p.source = &source;
    p.playOn = 2;
    for (int i = 0; i < 20; ++i) world.frame();
    std::vector<bool> expected(20, false);
    // Index 0 is the update before the start. For a clip of 3.0 frames, indexes 1 to 3 are true
    // and the rest stay false, which also checks that the sound does not come back.
    for (int i = 1; i < 1 + c.updatesPlaying; ++i) expected[size_t(i)] = true;
    EXPECT_EQ(p.playing, expected);
    world.destroy(o);
    world.frame();
  }
}

// At a time scale of 0.2 a clip of four frames would last twenty if it followed game time; it must
// still end with the fourth.
TEST_F(AudioSourceTest, SlowMotionDoesNotStretchSounds) {
  world.setTimeScale(0.2f);
  AudioSource& s = makeSource("s", clipOfFrames("c", 4));
  s.play();
  for (int i = 0; i < 3; ++i) world.frame();
  EXPECT_TRUE(s.isPlaying());
  world.frame();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, TwoSourcesOverlapAndBothAreHeard) {
  // Switched on before the first frame, so that index 0 of the kept samples is the first sample of
  // `a`.
  mixer.setKeepPcm(true);
  AudioSource& a = makeSource("a", clipOfFrames("a", 3, 0.5f), 0.5f);     // 0.25
  AudioSource& b = makeSource("b", clipOfFrames("b", 2.5, 0.5f), 0.25f);  // 0.125
  a.play();
  world.frame();
  b.play();
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
  world.frame();
  world.frame();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
  world.frame();
  EXPECT_FALSE(b.isPlaying());

  const std::vector<float>& pcm = mixer.pcm();
  ASSERT_EQ(pcm.size(), 4 * kFrameSamples);
  for (size_t i = 0; i < pcm.size(); ++i) {
    // `a` fills samples 0 to 2399. `b` starts one frame later and lasts 2.5 frames, so it fills
    // 800 to 2799. Where they overlap the sum is 0.375, and the last 400 samples are silent.
    float expected = (i < 2400 ? 0.25f : 0.0f) + (i >= 800 && i < 2800 ? 0.125f : 0.0f);
    ASSERT_FLOAT_EQ(pcm[i], expected) << i;
  }
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
  AudioSource& s = makeSource("s", clipOfFrames("tick", 3), 0.65f);
  s.play();
  world.frame();
  world.frame();
  // Two of the three frames are used up here. The restart gives the clip its full length again, so
  // it ends after the fifth frame instead of the third.
  s.play();
  // The restart replaces the source's voice; a second voice would make the tick sound over itself.
  EXPECT_EQ(mixer.voiceCount(), 1u);
  world.frame();
  world.frame();
  EXPECT_TRUE(s.isPlaying());  // would have ended without the restart
  world.frame();
  EXPECT_FALSE(s.isPlaying());
  ASSERT_EQ(mixer.starts().size(), 2u);
  EXPECT_EQ(mixer.starts()[1].frame, 2);
  EXPECT_EQ(mixer.starts()[1].clip, "tick");
  EXPECT_FLOAT_EQ(mixer.starts()[1].volume, 0.65f);
}

TEST_F(AudioSourceTest, VolumeAndLoopChangesApplyWhilePlaying) {
  mixer.setKeepPcm(true);
  AudioSource& s = makeSource("s", clipOfFrames("c", 2, 0.5f), 0.0f);
  s.play();  // silent first, as the wheel's running sound starts
  world.frame();
  EXPECT_FLOAT_EQ(mixer.pcm().back(), 0.0f);
  // Both changes come after one of the clip's two frames, so they have to reach the voice already
  // running. The level then is 0.5 times 0.8, or 0.4.
  s.setVolume(0.8f);
  s.setLoop(true);
  world.frame();
  world.frame();
  EXPECT_TRUE(s.isPlaying());  // looped past its two frames
  EXPECT_FLOAT_EQ(mixer.pcm().back(), 0.4f);
  // Three frames have run, so the voice is halfway through its second pass. Clearing the loop lets
  // that pass finish, which takes one more frame.
  s.setLoop(false);
  world.frame();
  world.frame();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, StopDisableDeactivateAndDestroyAllStopTheSound) {
  // Long enough that no voice can run out by itself during the test, so the count can fall only
  // through the five ways of stopping.
  ClipPtr clip = clipOfFrames("long", 100);
  AudioSource& stopped = makeSource("stopped", clip);
  AudioSource& disabled = makeSource("disabled", clip);
  AudioSource& deactivated = makeSource("deactivated", clip);
  AudioSource& destroyedObject = makeSource("destroyedObject", clip);
  AudioSource& destroyedSource = makeSource("destroyedSource", clip);
  for (AudioSource* s : {&stopped, &disabled, &deactivated, &destroyedObject, &destroyedSource})
    s->play();
  world.frame();
  EXPECT_EQ(mixer.voiceCount(), 5u);

  stopped.stop();
  disabled.setEnabled(false);
  deactivated.object().setActive(false);
  world.destroy(destroyedObject.object());
  world.destroy(destroyedSource);
  EXPECT_FALSE(stopped.isPlaying());
  EXPECT_FALSE(disabled.isPlaying());
  EXPECT_FALSE(deactivated.isPlaying());
  world.frame();
  // Also covers the two destroyed sources, whose references are not used again after destroy().
  EXPECT_EQ(mixer.voiceCount(), 0u);

  // Re-enabled, a source stays quiet unless it plays on awake.
  disabled.setEnabled(true);
  deactivated.object().setActive(true);
  EXPECT_FALSE(disabled.isPlaying());
  EXPECT_FALSE(deactivated.isPlaying());
}

TEST_F(AudioSourceTest, SettingAnotherClipStopsTheSound) {
  AudioSource& s = makeSource("s", clipOfFrames("a", 10));
  s.play();
  s.setClip(s.clip());  // the same clip: keeps playing
  EXPECT_TRUE(s.isPlaying());
  // A different clip stops the sound at once, without waiting for a frame, and the new clip is not
  // started in its place.
  s.setClip(clipOfFrames("b", 10));
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PlayWithoutClipOrWhileInactiveIsRefusedWithAWarning) {
  AudioSource& noClip = world.createObject("noClip").addComponent<AudioSource>();
  noClip.play();
  EXPECT_FALSE(noClip.isPlaying());
  EXPECT_TRUE(world.log().contains("noClip"));

  AudioSource& off = makeSource("off", clipOfFrames("c", 5));
  off.object().setActive(false);
  off.play();
  EXPECT_FALSE(off.isPlaying());
  EXPECT_TRUE(world.log().contains("inactive"));
  // Neither refused call reached the mixer, not even as a start that was cut short.
  EXPECT_TRUE(mixer.starts().empty());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnceBuiltAndOnEachEnable) {
  world.registerTemplate("chime", [](World&, SceneObject& root) {
    AudioSource& s = root.addComponent<AudioSource>();
    s.setClip(clipOfFrames("chime", 5));
    s.setVolume(0.3f);
    // Set after addComponent(), as are the clip and the volume. The start must therefore wait
    // until the template is built, and the recorded volume of 0.3 shows that it does.
    s.playOnAwake = true;
  });
  SceneObject* chime = world.instantiate("chime");
  ASSERT_NE(chime, nullptr);
  AudioSource* s = chime->getComponent<AudioSource>();
  AudioSource& quiet = makeSource("quiet", clipOfFrames("quiet", 5));  // flag off
  world.frame();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FALSE(quiet.isPlaying());
  ASSERT_EQ(mixer.starts().size(), 1u);
  EXPECT_EQ(mixer.starts()[0].frame, 0);
  EXPECT_FLOAT_EQ(mixer.starts()[0].volume, 0.3f);

  chime->setActive(false);
  EXPECT_FALSE(s->isPlaying());
  // Activation starts a new voice inside the call, with no frame needed, which is why the start
  // count is already two.
  chime->setActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(mixer.starts().size(), 2u);

  // Created inactive: starts when first activated, not before.
  SceneObject& later = world.createObject("later");
  later.setActive(false);
  AudioSource& l = later.addComponent<AudioSource>();
  l.setClip(clipOfFrames("later", 5));
  l.playOnAwake = true;
  world.frame();
  EXPECT_FALSE(l.isPlaying());
  later.setActive(true);
  EXPECT_TRUE(l.isPlaying());
}

TEST_F(AudioSourceTest, SceneReloadSilencesTheScenesSources) {
  world.registerScene(1, "play", [](World& w) {
    AudioSource& s = w.createObject("music").addComponent<AudioSource>();
    s.setClip(clipOfFrames("music", 10));
    s.setLoop(true);
    s.playOnAwake = true;
  });
  world.loadSceneNow(1);
  world.frame();
  EXPECT_EQ(mixer.voiceCount(), 1u);
  world.loadScene(1);  // replaces the scene at the end of this frame
  world.frame();
  // The old source is gone and the new one has started in its place.
  EXPECT_EQ(mixer.voiceCount(), 1u);
  // One voice alone could be the old one still sounding; the second start shows that the new
  // scene's source began as well.
  EXPECT_EQ(mixer.starts().size(), 2u);
  ASSERT_EQ(world.findObjectsOfType<AudioSource>().size(), 1u);
  EXPECT_TRUE(world.findObjectOfType<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace rt
