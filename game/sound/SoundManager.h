// SoundManager: the game's sound events, one operation each, called by the
// ball, the level flow, the store and the rewards.
//
// A one-shot event plays its clip at its own volume on the main source. A
// sound that arrives while the main source is still playing never cuts it:
// it plays on a spare voice, a child object made for it and removed once its
// clip has run out. Nothing plays, and nothing is made, while the player's
// sound switch (UIManager::isSound) is off; the switch is read when an event
// starts, so switching off never cuts a sound that already plays.
//
// The wheel of fortune (onwheelRun) ticks on its own child object: the tick
// is restarted every kWheelTickSeconds until the object is removed
// kWheelRunSeconds after the event.
#pragma once

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/scene/StepRoutine.h"

namespace game {

class SoundManager : public rt::Behaviour {
 public:
  // ---- set by the scene builder; a missing clip makes its event a no-op
  //      with a warning in the log ----
  rt::ClipPtr jumpClip;
  rt::ClipPtr boostInClip;
  rt::ClipPtr ballBreakClip;
  rt::ClipPtr wrongHitClip;
  rt::ClipPtr ringBreakClip;
  rt::ClipPtr lvlClearClip;
  rt::ClipPtr netErrClip;
  rt::ClipPtr spikeHitClip;
  rt::ClipPtr spinWheelClip;
  rt::ClipPtr buttonTapClip;
  rt::ClipPtr noEnoughCoinClip;
  rt::ClipPtr finalSelectClip;
  rt::ClipPtr wheelRunClip;
  rt::ClipPtr spinClip;
  rt::ClipPtr slowOutClip;
  rt::ClipPtr randomCountClip;
  rt::ClipPtr ballSplashh;
  rt::ClipPtr stackBreal;
  rt::ClipPtr finalClearClip;

  // The main source, added to this object at creation and owned by it; null
  // until then.
  rt::AudioSource* aSource = nullptr;

  static constexpr float kWheelRunSeconds = 3.5f;
  static constexpr float kWheelTickSeconds = 0.15f;
  static constexpr float kWheelTickVolume = 0.65f;

  void awake() override;

  // ---- one-shot events (clip and volume in the table in SoundManager.cpp) ----
  void onButtonTap();
  void onBallJump();
  void onBoost();
  void onBallBreak();
  void onWrongHit();
  void onRingBreak();
  void onLevelClear();
  void onNoInternet();
  void onSpikeHit();
  void onSpinBtn();
  void onNoEnoughCoin();
  void onShopUnlock();
  void onSpin();
  void onSlowOut();
  void onRandomCount();
  void onBallSplashh();
  void onStackBreak();
  void onFinalClear();

  // The wheel's ticking: starts silent, then restarts the tick at
  // kWheelTickVolume every kWheelTickSeconds for kWheelRunSeconds.
  void onwheelRun();
  // The restart loop of one wheel object; ends when the object is gone.
  rt::StepRoutine increaseVol(rt::Ref<rt::SceneObject> wheel);

 private:
  void playOneShot(void (SoundManager::*operation)());
  void play(const char* event, const rt::ClipPtr& clip, float volume);
  // False (with a warning) when the event cannot sound at all.
  bool canPlay(const char* event, const rt::ClipPtr& clip);
  rt::AudioSource& mainSource();
};

}  // namespace game
