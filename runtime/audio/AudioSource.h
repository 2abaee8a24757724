// AudioSource: plays one clip at a time on a scene object, through the
// World's AudioSystem.
//
// play() starts the clip from its beginning (restarting it if it is playing);
// isPlaying() stays true until the clip has run out in game frames (see Mixer)
// or stop() is called. Volume and loop changes apply to the playing sound at
// once. Setting a different clip stops the sound that plays. Disabling the
// source, deactivating its object or destroying it stops the sound.
//
// With playOnAwake the source starts by itself when it is created active (at
// the end of that frame, so that a builder can set the clip and the flag after
// adding the component) and whenever it is enabled or activated again.
#pragma once

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/Mixer.h"
#include "runtime/scene/Component.h"

namespace rt {

class AudioSystem;

class AudioSource : public Component {
 public:
  bool releasesOnDestruction() const override { return true; }  // leaves its system
  ~AudioSource() override;

  void setClip(ClipPtr clip);
  const ClipPtr& clip() const { return clip_; }
  // Linear gain, clamped to [0, 1].
  void setVolume(float volume);
  float volume() const { return volume_; }
  void setLoop(bool loop);
  bool loop() const { return loop_; }

  // Refused with a warning in the log when there is no clip, or the source is
  // disabled or its object inactive.
  void play();
  void stop();
  bool isPlaying() const;

  bool playOnAwake = false;

 protected:
  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveChanged(bool activeInHierarchy) override;

 private:
  friend class AudioSystem;
  Mixer& mixer();
  void startIfPlayOnAwake();

  ClipPtr clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  AudioSystem* system_ = nullptr;  // found on first use; lives as long as the World
  VoiceId voice_ = kNoVoice;
};

}  // namespace rt
