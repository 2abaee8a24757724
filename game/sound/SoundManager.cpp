#include "game/sound/SoundManager.h"

#include <string>

#include "game/core/play_events.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

// Every one-shot event: its operation, the clip it plays and the volume that
// balances it against the others (the clips themselves share one loudness).
struct OneShot {
  void (SoundManager::*operation)();
  const char* name;
  rt::ClipPtr SoundManager::*clip;
  float volume;
};

const OneShot kOneShots[] = {
    {&SoundManager::onButtonTap, "onButtonTap", &SoundManager::buttonTapClip, 0.5f},
    {&SoundManager::onBallJump, "onBallJump", &SoundManager::jumpClip, 0.85f},
    {&SoundManager::onBoost, "onBoost", &SoundManager::boostInClip, 1.0f},
    {&SoundManager::onBallBreak, "onBallBreak", &SoundManager::ballBreakClip, 0.7f},
    {&SoundManager::onWrongHit, "onWrongHit", &SoundManager::wrongHitClip, 0.75f},
    {&SoundManager::onRingBreak, "onRingBreak", &SoundManager::ringBreakClip, 0.35f},
    {&SoundManager::onLevelClear, "onLevelClear", &SoundManager::lvlClearClip, 1.0f},
    {&SoundManager::onNoInternet, "onNoInternet", &SoundManager::netErrClip, 0.2f},
    {&SoundManager::onSpikeHit, "onSpikeHit", &SoundManager::spikeHitClip, 0.85f},
    {&SoundManager::onSpinBtn, "onSpinBtn", &SoundManager::spinWheelClip, 0.45f},
    {&SoundManager::onNoEnoughCoin, "onNoEnoughCoin", &SoundManager::noEnoughCoinClip, 0.35f},
    {&SoundManager::onShopUnlock, "onShopUnlock", &SoundManager::finalSelectClip, 0.85f},
    {&SoundManager::onSpin, "onSpin", &SoundManager::spinClip, 0.85f},
    {&SoundManager::onSlowOut, "onSlowOut", &SoundManager::slowOutClip, 1.0f},
    {&SoundManager::onRandomCount, "onRandomCount", &SoundManager::randomCountClip, 0.85f},
    {&SoundManager::onBallSplashh, "onBallSplashh", &SoundManager::ballSplashh, 0.1f},
    {&SoundManager::onStackBreak, "onStackBreak", &SoundManager::stackBreal, 0.85f},
    {&SoundManager::onFinalClear, "onFinalClear", &SoundManager::finalClearClip, 0.85f},
};

}  // namespace

void SoundManager::awake() { mainSource(); }

rt::AudioSource& SoundManager::mainSource() {
  // Made in awake; an event raised by a builder before that makes it here.
  if (!aSource) {
    aSource = &object().addComponent<rt::AudioSource>();
    aSource->setLoop(false);
    aSource->playOnAwake = false;
  }
  return *aSource;
}

void SoundManager::onButtonTap() { playOneShot(&SoundManager::onButtonTap); }
void SoundManager::onBallJump() { playOneShot(&SoundManager::onBallJump); }
void SoundManager::onBoost() { playOneShot(&SoundManager::onBoost); }
void SoundManager::onBallBreak() { playOneShot(&SoundManager::onBallBreak); }
void SoundManager::onWrongHit() { playOneShot(&SoundManager::onWrongHit); }
void SoundManager::onRingBreak() { playOneShot(&SoundManager::onRingBreak); }
void SoundManager::onLevelClear() { playOneShot(&SoundManager::onLevelClear); }
void SoundManager::onNoInternet() { playOneShot(&SoundManager::onNoInternet); }
void SoundManager::onSpikeHit() { playOneShot(&SoundManager::onSpikeHit); }
void SoundManager::onSpinBtn() { playOneShot(&SoundManager::onSpinBtn); }
void SoundManager::onNoEnoughCoin() { playOneShot(&SoundManager::onNoEnoughCoin); }
void SoundManager::onShopUnlock() { playOneShot(&SoundManager::onShopUnlock); }
void SoundManager::onSpin() { playOneShot(&SoundManager::onSpin); }
void SoundManager::onSlowOut() { playOneShot(&SoundManager::onSlowOut); }
void SoundManager::onRandomCount() { playOneShot(&SoundManager::onRandomCount); }
void SoundManager::onBallSplashh() { playOneShot(&SoundManager::onBallSplashh); }
void SoundManager::onStackBreak() { playOneShot(&SoundManager::onStackBreak); }
void SoundManager::onFinalClear() { playOneShot(&SoundManager::onFinalClear); }

void SoundManager::playOneShot(void (SoundManager::*operation)()) {
  for (const OneShot& shot : kOneShots)
    if (shot.operation == operation) {
      play(shot.name, this->*shot.clip, shot.volume);
      return;
    }
  world().log().error("SoundManager: a sound event is missing from the one-shot table");
}

bool SoundManager::canPlay(const char* event, const rt::ClipPtr& clip) {
  if (!ask(playEvents(world()).soundOn, true)) return false;
  // An inactive manager is a silenced one: its sources could not play.
  if (!object().activeInHierarchy()) return false;
  if (!clip || clip->empty()) {
    world().log().warning(std::string("SoundManager: ") + event +
                          " has no clip; set its clip field when building the scene");
    return false;
  }
  return true;
}

void SoundManager::play(const char* event, const rt::ClipPtr& clip, float volume) {
  if (!canPlay(event, clip)) return;
  rt::AudioSource& mainVoice = mainSource();
  if (!mainVoice.isPlaying()) {
    mainVoice.setClip(clip);
    mainVoice.setVolume(volume);
    mainVoice.play();
    return;
  }
  // The main source is busy: a spare voice of its own, gone when the clip
  // ends. Raised during a frame, the mixer has played the clip out by the
  // frame before the removal falls due, so the removal never cuts its tail.
  rt::SceneObject& spare = world().createObject("spareVoice", &object());
  rt::AudioSource& source = spare.addComponent<rt::AudioSource>();
  source.setVolume(volume);
  source.setClip(clip);
  source.play();
  world().destroy(spare, float(clip->lengthSeconds()));
}

void SoundManager::onwheelRun() {
  if (!canPlay("onwheelRun", wheelRunClip)) return;
  rt::SceneObject& wheel = world().createObject("wheelRun", &object());
  rt::AudioSource& source = wheel.addComponent<rt::AudioSource>();
  source.setVolume(0.0f);
  source.setClip(wheelRunClip);
  source.play();
  startRoutine(increaseVol(rt::Ref<rt::SceneObject>(wheel)));
  world().destroy(wheel, kWheelRunSeconds);
}

rt::StepRoutine SoundManager::increaseVol(rt::Ref<rt::SceneObject> wheel) {
  // The switch is deliberately not read here: a wheel that started ticking
  // ticks until its object is removed.
  for (;;) {
    co_await rt::WaitSeconds(kWheelTickSeconds);
    rt::SceneObject* target = wheel.get();
    if (!target || target->isBeingDestroyed() || !wheelRunClip) co_return;
    rt::AudioSource* source = target->getComponent<rt::AudioSource>();
    if (!source) co_return;
    source->setVolume(kWheelTickVolume);
    source->setClip(wheelRunClip);
    source->play();
  }
}

}  // namespace game
