// SoundManager in a World whose mixer records every start: each event's clip
// and volume, spare voices for overlapping sounds, the sound switch, and the
// wheel's ticking.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/class_wide.h"
#include "game/flow/UIManager.h"
#include "game/scene/play_wiring.h"
#include "game/scene/sound_clips.h"
#include "game/sound/SoundManager.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/scene/World.h"

namespace game::test {
namespace {

// Raises SoundManager events in a silent-running World and reads the outcome from the mixer's list
// of starts, the voice count and the child objects under the manager's holder. A one-shot plays on
// the main source when that is free and otherwise on a child object that goes when its sound ends;
// the wheel has a child object of its own. Clip lengths are whole frames, so the tests can say on
// which frame a sound ends or restarts. UIManager::isSound is static and shared by all of them, so
// it must be on again after each test.
constexpr size_t kFrameSamples = 800;  // one 60 Hz frame at 48 kHz

// Plain clips of known lengths, each named after its field, so a start in the
// mixer's record tells which field an event played.
SoundClips testClips() {
  // 15 frames make 15 * 800 = 12000 samples, a quarter of a second. The level is constant because
  // only the length and the name matter here.
  auto make = [](const char* name, int frames) {
    return rt::AudioClip::create(name, std::vector<float>(size_t(frames) * kFrameSamples, 0.1f));
  };
  SoundClips c;
  c.jumpClip = make("jumpClip", 15);
  c.boostInClip = make("boostInClip", 40);
  c.ballBreakClip = make("ballBreakClip", 30);
  c.wrongHitClip = make("wrongHitClip", 13);
  c.ringBreakClip = make("ringBreakClip", 7);
  c.lvlClearClip = make("lvlClearClip", 38);
  c.netErrClip = make("netErrClip", 20);
  c.spikeHitClip = make("spikeHitClip", 36);
  c.spinWheelClip = make("spinWheelClip", 27);
  c.buttonTapClip = make("buttonTapClip", 3);
  c.noEnoughCoinClip = make("noEnoughCoinClip", 12);
  c.finalSelectClip = make("finalSelectClip", 56);
  // At 3 frames this tick has ended well before the wheel restarts it 9 frames later.
  c.wheelRunClip = make("wheelRunClip", 3);
  c.spinClip = make("spinClip", 33);
  c.slowOutClip = make("slowOutClip", 84);
  c.randomCountClip = make("randomCountClip", 4);
  c.ballSplashh = make("ballSplashh", 11);
  c.stackBreal = make("stackBreal", 30);
  c.finalClearClip = make("finalClearClip", 84);
  return c;
}

class SoundManagerTest : public testing::Test {
 protected:
  SoundManagerTest() {
    ClassWide::resetAll();
    wirePlayEvents(world);  // the manager reads the player's switch through the play events
    world.log().setEchoToStderr(false);
    world.log().setCapture(true);
    mixer.setRecordStarts(true);
    assignSoundClips(sound, testClips());
  }
  ~SoundManagerTest() override { ClassWide::resetAll(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  // Raises an event from inside the next frame, as the game does (from an
  // update, a contact or a delayed call), and runs that frame.
  void raiseInFrame(void (SoundManager::*operation)()) {
    // A delay of zero leaves the call to the next frame instead of making it here, so frame counts
    // start from the frame that raised the event.
    sound.invoke(operation, 0.0f);
    frames(1);
  }
  size_t startsOf(const std::string& clip) const {
    size_t n = 0;
    for (const rt::VoiceStart& s : mixer.starts()) n += s.clip == clip;
    return n;
  }

  // The order of these members matters: the mixer, the holder and the sound are references into
  // the world, so it has to be built before them.
  rt::World world;
  rt::Mixer& mixer = world.system<rt::AudioSystem>().mixer();
  rt::SceneObject& holder = world.createObject("SoundManager");
  SoundManager& sound = holder.addComponent<SoundManager>();
};

TEST_F(SoundManagerTest, CreationAddsAQuietMainSourceToItsObject) {
  ASSERT_NE(sound.aSource, nullptr);
  EXPECT_EQ(&sound.aSource->object(), &holder);
  EXPECT_FALSE(sound.aSource->loop());
  // A few frames pass to show that the source does not start by itself once the world runs.
  frames(3);
  EXPECT_FALSE(sound.aSource->isPlaying());
  EXPECT_TRUE(mixer.starts().empty());
}

// A one-shot event with the clip and volume it must produce. The wheel is not in the table because
// it plays on its own object and repeats.
struct OneShotCase {
  void (SoundManager::*operation)();
  const char* operationName;
  const char* clip;
  float volume;
};

// googletest finds this by its name and argument type, and prints the event's name in a failure
// instead of the raw bytes.
void PrintTo(const OneShotCase& c, std::ostream* os) { *os << c.operationName; }

// The order counts as well: the test with the real clips compares the mixer's starts with these
// rows by index.
const OneShotCase kOneShotCases[] = {
    {&SoundManager::onButtonTap, "onButtonTap", "buttonTapClip", 0.5f},
    {&SoundManager::onBallJump, "onBallJump", "jumpClip", 0.85f},
    {&SoundManager::onBoost, "onBoost", "boostInClip", 1.0f},
    {&SoundManager::onBallBreak, "onBallBreak", "ballBreakClip", 0.7f},
    {&SoundManager::onWrongHit, "onWrongHit", "wrongHitClip", 0.75f},
    {&SoundManager::onRingBreak, "onRingBreak", "ringBreakClip", 0.35f},
    {&SoundManager::onLevelClear, "onLevelClear", "lvlClearClip", 1.0f},
    {&SoundManager::onNoInternet, "onNoInternet", "netErrClip", 0.2f},
    {&SoundManager::onSpikeHit, "onSpikeHit", "spikeHitClip", 0.85f},
    {&SoundManager::onSpinBtn, "onSpinBtn", "spinWheelClip", 0.45f},
    {&SoundManager::onNoEnoughCoin, "onNoEnoughCoin", "noEnoughCoinClip", 0.35f},
    {&SoundManager::onShopUnlock, "onShopUnlock", "finalSelectClip", 0.85f},
    {&SoundManager::onSpin, "onSpin", "spinClip", 0.85f},
    {&SoundManager::onSlowOut, "onSlowOut", "slowOutClip", 1.0f},
    {&SoundManager::onRandomCount, "onRandomCount", "randomCountClip", 0.85f},
    {&SoundManager::onBallSplashh, "onBallSplashh", "ballSplashh", 0.1f},
    {&SoundManager::onStackBreak, "onStackBreak", "stackBreal", 0.85f},
    {&SoundManager::onFinalClear, "onFinalClear", "finalClearClip", 0.85f},
};

class OneShotTest : public SoundManagerTest, public testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotTest, PlaysItsClipAtItsVolumeOnTheMainSource) {
  const OneShotCase& c = GetParam();
  // The event is raised directly, without a frame, so the start must be in the record as soon as
  // the call returns.
  std::invoke(c.operation, sound);
  ASSERT_EQ(mixer.starts().size(), 1u);
  EXPECT_EQ(mixer.starts()[0].clip, c.clip);
  EXPECT_FLOAT_EQ(mixer.starts()[0].volume, c.volume);
  EXPECT_FALSE(mixer.starts()[0].loop);
  EXPECT_TRUE(sound.aSource->isPlaying());
  EXPECT_EQ(sound.aSource->clip()->name(), c.clip);
  // No child means that no spare voice was made while the main source was free.
  EXPECT_EQ(holder.childCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllEvents, OneShotTest, testing::ValuesIn(kOneShotCases),
                         [](const testing::TestParamInfo<OneShotCase>& param) {
                           // googletest accepts only letters, digits and underscores in these
                           // names, and they must be unique; the operation names are both.
                           return std::string(param.param.operationName);
                         });

TEST_F(SoundManagerTest, SwitchedOffNothingPlaysAndNothingIsMade) {
  UIManager::isSound = false;
  for (const OneShotCase& c : kOneShotCases) {
    std::invoke(c.operation, sound);
    std::invoke(c.operation, sound);  // a second time too: it would need a spare voice
  }
  sound.onwheelRun();
  EXPECT_EQ(holder.childCount(), 0u);
  // 30 frames would hold three wheel restarts of 9 frames, so a routine started in spite of the
  // switch would show up.
  frames(30);
  EXPECT_TRUE(mixer.starts().empty());
  EXPECT_EQ(holder.childCount(), 0u);
  EXPECT_FALSE(sound.aSource->isPlaying());
  EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(SoundManagerTest, OverlappingSoundPlaysOnASpareVoiceThatGoesWhenItEnds) {
  raiseInFrame(&SoundManager::onBallJump);  // 15 frames long
  // The second jump comes 3 frames after the first, well inside its 15 frames, so the main source
  // is still busy.
  frames(2);
  raiseInFrame(&SoundManager::onBallJump);
  ASSERT_EQ(mixer.starts().size(), 2u);
  EXPECT_EQ(mixer.starts()[1].clip, "jumpClip");
  EXPECT_FLOAT_EQ(mixer.starts()[1].volume, 0.85f);
  // The first jump keeps playing, the second is on a child object of its own.
  EXPECT_TRUE(sound.aSource->isPlaying());
  ASSERT_EQ(holder.childCount(), 1u);
  // The reference turns false once the object is destroyed, which lets the loop below notice the
  // removal without touching a dead object.
  rt::Ref<rt::SceneObject> spare = holder.child(0);
  rt::AudioSource* spareSource = spare->getComponent<rt::AudioSource>();
  ASSERT_NE(spareSource, nullptr);
  EXPECT_TRUE(spareSource->isPlaying());
  EXPECT_EQ(mixer.voiceCount(), 2u);

  // The spare voice lives exactly as long as its sound, give or take a frame;
  // counted in frames after the one that started it.
  int soundEnded = -1, objectGone = -1;
  for (int f = 1; f <= 30 && objectGone < 0; ++f) {
    frames(1);
    // The removal is tested first, since the source may be asked only while its object exists. If
    // both happen on the same frame, soundEnded stays -1 and the assertion after the loop fails.
    if (!spare) {
      objectGone = f;
    } else if (soundEnded < 0 && !spare->getComponent<rt::AudioSource>()->isPlaying()) {
      soundEnded = f;
    }
  }
  ASSERT_GT(soundEnded, 0) << "the spare voice was removed while its sound played";
  ASSERT_GT(objectGone, 0) << "the spare voice was never removed";
  // The clip sounds for 15 frames: the one that started it and 14 more.
  EXPECT_EQ(soundEnded, 14);
  EXPECT_LE(objectGone - soundEnded, 1);
  EXPECT_EQ(holder.childCount(), 0u);

  // With the main source free again, the next sound plays on it.
  sound.onRingBreak();
  EXPECT_EQ(holder.childCount(), 0u);
  EXPECT_EQ(sound.aSource->clip()->name(), "ringBreakClip");
}

TEST_F(SoundManagerTest, SeveralOverlappingSoundsEachGetTheirOwnVoice) {
  sound.onSlowOut();
  sound.onBoost();
  sound.onStackBreak();
  // The first sound takes the main source and the other two need spares, hence two children but
  // three voices.
  EXPECT_EQ(holder.childCount(), 2u);
  EXPECT_EQ(mixer.voiceCount(), 3u);
  EXPECT_EQ(sound.aSource->clip()->name(), "slowOutClip");
}

TEST_F(SoundManagerTest, WheelTicksEveryStepAndIsGoneAfterItsRun) {
  raiseInFrame(&SoundManager::onwheelRun);
  ASSERT_EQ(holder.childCount(), 1u);
  rt::Ref<rt::SceneObject> wheel = holder.child(0);
  // The wheel ticks on its own object: the main source stays free.
  EXPECT_FALSE(sound.aSource->isPlaying());
  ASSERT_EQ(mixer.starts().size(), 1u);
  EXPECT_EQ(mixer.starts()[0].clip, "wheelRunClip");
  // The start made with the wheel is silent; the audible ticks begin with the first restart.
  EXPECT_FLOAT_EQ(mixer.starts()[0].volume, 0.0f);

  // The object must live through frame 209 and be gone on frame 210, so both sides of the limit
  // are checked.
  frames(209);  // 3.5 s is 210 frames after the one that started it
  EXPECT_TRUE(wheel);
  frames(1);
  EXPECT_FALSE(wheel);
  EXPECT_EQ(holder.childCount(), 0u);

  // A restart every 0.15 s (9 frames) while the object lived: 0.15 ... 3.45 s.
  const auto& starts = mixer.starts();
  // One silent start and 23 restarts, at frames 9, 18 and so on up to 23 * 9 = 207; the next would
  // fall on 216, after the object is gone.
  ASSERT_EQ(starts.size(), 24u);
  for (size_t i = 1; i < starts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(starts[i].clip, "wheelRunClip");
    EXPECT_FLOAT_EQ(starts[i].volume, SoundManager::kWheelTickVolume);
    EXPECT_EQ(starts[i].frame - starts[i - 1].frame, 9);
  }
  // The loop ends with its object.
  frames(20);
  EXPECT_EQ(mixer.starts().size(), 24u);
  EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST_F(SoundManagerTest, SwitchingOffDuringTheWheelLetsItFinish) {
  raiseInFrame(&SoundManager::onwheelRun);
  frames(60);
  UIManager::isSound = false;
  sound.onwheelRun();  // a new wheel would need the switch on
  // Together with the 60 frames before, this passes the wheel's 210, so the count below is that of
  // a full run.
  frames(160);
  // 24 is exactly one wheel: the running one was not cut short and the refused one added nothing.
  EXPECT_EQ(startsOf("wheelRunClip"), 24u);
  EXPECT_EQ(holder.childCount(), 0u);
}

TEST_F(SoundManagerTest, WheelAndOneShotsDoNotDisturbEachOther) {
  raiseInFrame(&SoundManager::onwheelRun);
  frames(5);
  raiseInFrame(&SoundManager::onSpin);
  EXPECT_EQ(sound.aSource->clip()->name(), "spinClip");
  EXPECT_EQ(holder.childCount(), 1u);  // only the wheel
  // With the 6 frames since the wheel began this makes 226, enough for all its ticks.
  frames(220);
  EXPECT_EQ(startsOf("wheelRunClip"), 24u);
}

TEST_F(SoundManagerTest, MissingClipIsSkippedWithAWarning) {
  // Both kinds of event are covered, the one-shot and the wheel, and each warning has to name its
  // own event.
  sound.jumpClip = nullptr;
  sound.wheelRunClip = nullptr;
  sound.onBallJump();
  sound.onwheelRun();
  frames(2);
  EXPECT_TRUE(mixer.starts().empty());
  EXPECT_EQ(holder.childCount(), 0u);
  EXPECT_TRUE(world.log().contains("onBallJump has no clip"));
  EXPECT_TRUE(world.log().contains("onwheelRun has no clip"));
}

TEST_F(SoundManagerTest, InactiveManagerStaysSilent) {
  holder.setActive(false);
  sound.onBallJump();
  sound.onwheelRun();
  frames(2);
  EXPECT_TRUE(mixer.starts().empty());
  EXPECT_EQ(holder.childCount(), 0u);
  // An inactive manager returns without a warning, unlike one whose clip is missing.
  EXPECT_TRUE(world.log().captured().empty());
}

TEST_F(SoundManagerTest, WheelStopsTickingWhenItsClipIsTakenAway) {
  raiseInFrame(&SoundManager::onwheelRun);
  // The restarts fall on frames 9 and 18. The next is due on frame 27, after the clip has been
  // taken, so the total below stays at 1 + 2 = 3.
  frames(20);  // two restarts
  sound.wheelRunClip = nullptr;
  frames(60);
  EXPECT_EQ(startsOf("wheelRunClip"), 3u);
  EXPECT_FALSE(world.log().contains("without a clip"));
}

// This test does not use the fixture, so it turns the switch and the recording on itself.
TEST(SoundManagerWithRealClips, EveryEventPlaysItsSynthesisedClip) {
  UIManager::isSound = true;
  rt::World world;
  rt::Mixer& mixer = world.system<rt::AudioSystem>().mixer();
  mixer.setRecordStarts(true);
  SoundManager& sound = world.createObject("SoundManager").addComponent<SoundManager>();
  SoundClips clips = makeSoundClips();
  assignSoundClips(sound, clips);
  // The events are raised back to back without a frame between them, so the first takes the main
  // source and the rest go to spare voices; the mixer still records them in table order.
  for (const OneShotCase& c : kOneShotCases) std::invoke(c.operation, sound);
  sound.onwheelRun();
  // 18 one-shots and the wheel's silent first start, which comes last and so has index 18.
  ASSERT_EQ(mixer.starts().size(), 19u);
  for (size_t i = 0; i < std::size(kOneShotCases); ++i)
    EXPECT_EQ(mixer.starts()[i].clip, kOneShotCases[i].clip);
  EXPECT_EQ(mixer.starts()[18].clip, "wheelRunClip");
}

}  // namespace
}  // namespace game::test
