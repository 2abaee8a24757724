// The SDL output backend, driven through SDL's dummy driver (it plays
// nowhere), and the AudioSystem's handling of a missing device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "runtime/audio/AudioSystem.h"
#include "runtime/audio/SdlAudioDevice.h"

namespace rt {
namespace {

// Sets an environment variable for one scope and puts back the earlier state on exit. An optional
// holds the old value, so a variable that was unset is removed again rather than left behind as an
// empty string.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because setenv may overwrite or free the storage
    // getenv points into.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Borrowed, not copied: the destructor still reads it, so the string must outlive this object.
  // The tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlAudioDevice, QueueIsCappedAndOverflowIsDropped) {
  // SDL reads the variable when its audio starts, so it has to be set before open().
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  std::string error;
  auto device = SdlAudioDevice::open(error);
  if (!device) GTEST_SKIP() << "SDL's dummy audio driver is unavailable: " << error;
  EXPECT_EQ(device->driverName(), "dummy");

  // Paused, the device consumes nothing, so the queue depth is exact.
  device->setPaused(true);
  std::vector<float> frame(800, 0.1f);
  // Offers 20 * 800 = 16000 samples, which has to exceed the cap for the drop count below to mean
  // anything.
  for (int i = 0; i < 20; ++i) device->submit(frame);
  EXPECT_LE(device->queuedSamples(), device->maxQueuedSamples());
  // Rounds the cap down to whole submissions: a cap of 2000 would give 2000 / 800 * 800 = 1600. A
  // chunk that does not fit is therefore expected to be dropped entire, not cut to fill the
  // remaining space.
  size_t kept = device->maxQueuedSamples() / 800 * 800;
  EXPECT_EQ(device->queuedSamples(), kept);
  EXPECT_EQ(device->droppedSamples(), 20 * 800 - kept);

  // Pausing throws the stale audio away.
  device->setPaused(false);
  device->setPaused(true);
  EXPECT_EQ(device->queuedSamples(), 0u);
}

TEST(SdlAudioDevice, UnknownDriverFailsWithAReason) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::string error;
  EXPECT_EQ(SdlAudioDevice::open(error), nullptr);
  EXPECT_NE(error.find("audio"), std::string::npos) << error;
}

TEST(AudioSystem, WithoutADeviceTheGameRunsSilent) {
  // Declared before the World, so it is destroyed after it and the driver choice holds for the
  // World's whole life.
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  World world;
  world.log().setEchoToStderr(false);
  world.log().setCapture(true);
  AudioSystem& audio = world.system<AudioSystem>();
  EXPECT_FALSE(audio.openDevice());
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_TRUE(world.log().contains("without sound"))
      << testing::PrintToString(world.log().captured());
  audio.setDevicePaused(true);  // harmless without a device

  // 1600 samples are two 800-sample frames, so the voice must survive the first frame and end on
  // the second, just as it would with a device.
  VoiceId id = audio.mixer().play(AudioClip::create("c", std::vector<float>(1600, 0.2f)));
  world.frame();
  EXPECT_TRUE(audio.mixer().isPlaying(id));
  world.frame();
  EXPECT_FALSE(audio.mixer().isPlaying(id));
}

TEST(AudioSystem, OpenedDeviceReceivesTheMix) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  World world;
  world.log().setEchoToStderr(false);
  world.log().setCapture(true);
  AudioSystem& audio = world.system<AudioSystem>();
  if (!audio.openDevice()) GTEST_SKIP() << "SDL's dummy audio driver is unavailable";
  EXPECT_TRUE(audio.openDevice());  // already open
  EXPECT_TRUE(audio.hasDevice());
  EXPECT_TRUE(world.log().contains("dummy"));
  ASSERT_NE(audio.mixer().output(), nullptr);
  audio.setDevicePaused(true);
  // The cast is unchecked and relies on openDevice() having installed an SdlAudioDevice as the
  // mixer's output.
  auto* device = static_cast<SdlAudioDevice*>(audio.mixer().output());
  audio.mixer().play(AudioClip::create("c", std::vector<float>(4000, 0.2f)));
  world.frame();
  world.frame();
  // Two frames of 800 samples. The count is exact only because the device was paused before the
  // first frame ran.
  EXPECT_EQ(device->queuedSamples(), 1600u);
  audio.closeDevice();
  EXPECT_EQ(audio.mixer().output(), nullptr);
}

// Frames run, a few milliseconds apart, until the helper thread is done
// (at most five seconds: SDL's dummy driver opens at once).
void runFramesWhileOpening(World& world, AudioSystem& audio) {
  // 1000 rounds of 5 ms give the five-second limit. Frames must run inside the wait, since the
  // opened device is taken over by a frame and not by the helper thread.
  for (int i = 0; i < 1000 && audio.isOpeningDevice(); ++i) {
    world.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A fatal assertion in a helper returns from the helper alone, so the calling test carries on
  // after a timeout.
  ASSERT_FALSE(audio.isOpeningDevice()) << "the device never finished opening";
}

TEST(AudioSystem, DeviceOpenedInTheBackgroundTakesOverWithThePauseAskedMeanwhile) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  World world;
  world.log().setEchoToStderr(false);
  world.log().setCapture(true);
  AudioSystem& audio = world.system<AudioSystem>();
  audio.openDeviceInBackground();
  EXPECT_FALSE(audio.hasDevice());  // not before a frame has ended
  audio.setDevicePaused(true);      // the game went to the background meanwhile
  runFramesWhileOpening(world, audio);
  if (!audio.hasDevice()) GTEST_SKIP() << "SDL's dummy audio driver is unavailable";
  auto* device = static_cast<SdlAudioDevice*>(audio.mixer().output());
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->paused());  // so it consumes nothing and the queue is exact
  // The frames run while waiting may already have queued audio after the takeover, so the check
  // measures growth from here instead of an absolute depth.
  size_t before = device->queuedSamples();
  audio.mixer().play(AudioClip::create("c", std::vector<float>(4000, 0.2f)));
  world.frame();
  EXPECT_EQ(device->queuedSamples(), before + 800u);
}

TEST(AudioSystem, DeviceFailingInTheBackgroundLeavesTheGameSilentWithAWarning) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  World world;
  world.log().setEchoToStderr(false);
  world.log().setCapture(true);
  AudioSystem& audio = world.system<AudioSystem>();
  audio.openDeviceInBackground();
  VoiceId id = audio.mixer().play(AudioClip::create("c", std::vector<float>(1600, 0.2f)));
  runFramesWhileOpening(world, audio);
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_TRUE(world.log().contains("without sound"));
  // The wait may have run a single frame, which covers 800 of the clip's 1600 samples. This extra
  // one makes sure the clip's full length has passed.
  world.frame();
  EXPECT_FALSE(audio.mixer().isPlaying(id));  // voices still advance and end
}

TEST(AudioSystem, ClosingWhileTheDeviceOpensWaitsForItAndClosesIt) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  World world;
  world.log().setEchoToStderr(false);
  AudioSystem& audio = world.system<AudioSystem>();
  audio.openDeviceInBackground();
  // No frame runs between the two calls, so closeDevice() has to settle the pending open by
  // itself.
  audio.closeDevice();
  EXPECT_FALSE(audio.isOpeningDevice());
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(audio.mixer().output(), nullptr);
}

}  // namespace
}  // namespace rt
