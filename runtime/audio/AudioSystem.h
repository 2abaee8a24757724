// AudioSystem: the World's audio. Owns the Mixer, advances it once per frame
// at the end of the frame by the unscaled frame time (slow motion does not
// slow sounds), and optionally feeds an SDL output device.
//
// The default is no device, so tests and headless runs are silent; the app
// calls openDevice(). Without a device everything behaves the same: voices
// advance and end on the same frames.
#pragma once

#include <future>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/ClipMaker.h"
#include "runtime/audio/Mixer.h"
#include "runtime/scene/World.h"

namespace rt {

class AudioSource;
class SdlAudioDevice;

class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  Mixer& mixer() { return mixer_; }
  const Mixer& mixer() const { return mixer_; }

  // Opens the default output device. False, with a warning in the log, when
  // there is none (no sound hardware, SDL audio unavailable); the game then
  // runs silent. True at once if a device is already open.
  bool openDevice();
  // The same on a helper thread: a sound server that takes long to answer
  // never holds a frame. The device starts playing at the end of the first
  // frame after it opened (a warning in the log instead when it failed);
  // until then the mixer runs as it does without a device.
  void openDeviceInBackground();
  bool isOpeningDevice() const { return opening_.valid(); }
  void closeDevice();
  bool hasDevice() const { return device_ != nullptr; }
  // For the application going to the background and back; no-op without a device.
  void setDevicePaused(bool paused);

  // Clips the game will play. Once makeClipsAhead() has been called (the
  // windowed game does it when its first frame is on screen) they are made
  // on a helper thread ahead of their first use, never in a game frame;
  // until then, and in a headless run, a clip is made by the frame that
  // first plays it.
  // Where there are no threads, makeClipsAhead() only asks the loop for its
  // idle time: each makeClipWhileIdle() then makes one waiting clip.
  void addClipsToMakeAhead(std::span<const ClipPtr> clips) { clipMaker_.add(clips); }
  void makeClipsAhead();
  // One waiting clip made on this thread, when clips are to be made ahead
  // and no helper makes them; false when there is nothing to do here.
  bool makeClipWhileIdle() { return makeInIdleTime_ && clipMaker_.makeOneNow(); }
  ClipMaker& clipMaker() { return clipMaker_; }

  void endOfFrame() override;

  // A source with playOnAwake that was just created: it starts at this
  // frame's end, once its builder had the chance to set clip and flag.
  void startWhenBuilt(AudioSource& source);

 private:
  World& world_;
  Mixer mixer_;
  struct Opened {
    std::unique_ptr<SdlAudioDevice> device;
    std::string error;
  };
  // Takes the device the helper thread opened, if it is done (or, with
  // `wait`, once it is).
  void adoptOpenedDevice(bool wait);
  bool useDevice(Opened opened);

  ClipMaker clipMaker_;
  bool makeInIdleTime_ = false;
  std::unique_ptr<SdlAudioDevice> device_;
  std::future<Opened> opening_;
  bool devicePaused_ = false;
  std::vector<Ref<AudioSource>> awaitingStart_;
};

}  // namespace rt
