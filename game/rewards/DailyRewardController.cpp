/*
 * Runs the gift button and the reward panel it opens, with two ways to be paid. CollectReward()
 * pays at once; doubleReward() sets isboublereward and asks for a video, and
 * afterDoubleDailyReward() pays when that video has finished. The alpha of adBtn's image is the
 * state they share: opnGiftCanvas() sets it to 1, CollectReward() lowers it to 0.5, and
 * collected() reads it. Both payments restart the cooldown.
 */
#include "game/rewards/DailyRewardController.h"

#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/UIManager.h"
#include "game/services/demoads.h"
#include "game/sound/SoundManager.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/Button.h"

namespace game {

namespace {
void setActive(const rt::Ref<rt::SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}
SoundManager* sound(rt::World& w) { return w.findObjectOfType<SoundManager>(); }
rt::Image* faceOf(const rt::Ref<rt::SceneObject>& o) { return o ? o->getComponent<rt::Image>() : nullptr; }
// The doubling button is usable while its face is fully opaque.
constexpr rt::Color kUsable{1, 1, 1, 1};
constexpr rt::Color kDimmed{1, 1, 1, 0.5f};
}  // namespace

void DailyRewardController::awake() {
  // The base version claims Instance, on which the ready test is made, so this override has to
  // call it.
  CooldownMember::awake();
  if (UIManager* ui = world().findObjectOfType<UIManager>()) rewardCanvas = ui->rewardCanvas;
}

void DailyRewardController::update() {
  bool ready = instanceReady();
  // The lookup is repeated each frame until the label turns up. Its parent serves as the gift
  // button only when giftBtn was not already set.
  if (!timeDisplayText)
    if (rt::SceneObject* label = world().find("timeDisplayText")) {
      timeDisplayText = label->getComponent<rt::Text>();
      if (!giftBtn) giftBtn = label->parent();
    }
  rt::SceneObject* button = giftBtn.get();
  if (!button) return;
  rt::SceneObject* countdown = button->child(0);
  rt::SceneObject* readyMark = button->child(1);
  if (countdown) countdown->setActive(!ready);
  if (readyMark) readyMark->setActive(ready);
  if (!ready) showCountdown(true);
}

void DailyRewardController::opnGiftCanvas() {
  rt::SceneObject* button = giftBtn.get();
  rt::SceneObject* readyMark = button ? button->child(1) : nullptr;
  // The ready mark is switched by update(), so the panel opens only if the latest update found the
  // cooldown over.
  if (!readyMark || !readyMark->activeSelf()) return;
  rt::World& w = world();
  if (SoundManager* s = sound(w)) s->onButtonTap();
  rt::SceneObject* panel = rewardCanvas.get();
  if (!panel) return;
  panel->setActive(true);
  if (rt::SceneObject* holder = panel->child(0))
    if (rt::SceneObject* label = holder->child(0))
      if (auto* t = label->getComponent<rt::Text>()) t->setText(std::to_string(prefs(w).getInt(keys::kCoin)));
  UIManager* ui = w.findObjectOfType<UIManager>();
  // bgInt is used as an index, so a negative or too large value leaves the panel's sprite
  // unchanged.
  if (ui && ui->bgInt >= 0 && size_t(ui->bgInt) < ui->bgSprites.size())
    if (auto* image = panel->getComponent<rt::Image>()) image->setSprite(ui->bgSprites[size_t(ui->bgInt)]);
  // Undoes what the last showing left behind: a doubled gift hides noThanks and adBtn and shows
  // continueBtn, while a plain one disables noThanks and dims adBtn.
  setActive(noThanks, true);
  setActive(adBtn, true);
  setActive(continueBtn, false);
  if (noThanks)
    if (auto* b = noThanks->getComponent<rt::Button>()) b->setEnabled(true);
  if (rt::Image* face = faceOf(adBtn)) face->setColor(kUsable);
}

bool DailyRewardController::collected() const {
  rt::Image* face = faceOf(adBtn);
  // The exact comparison works because the two colours set here have alpha 1 and 0.5, both exact
  // as floats. Without an image the gift counts as not collected.
  return face && face->color().a != 1.0f;
}

// The value is not the gift's total: 5 goes with the 50-coin gift and 10 with the 100-coin one.
void DailyRewardController::payGift(int value) {
  if (UIManager* ui = world().findObjectOfType<UIManager>())
    ui->spawnCoins({.parent = rewardCanvas.get(), .fromObject = "rewardCoinParent", .value = value,
                    .waitMax = 0.65f});
}

void DailyRewardController::CollectReward() {
  if (noThanks)
    if (auto* b = noThanks->getComponent<rt::Button>()) b->setEnabled(false);
  // The gift is taken: the video can no longer double it.
  if (rt::Image* face = faceOf(adBtn)) face->setColor(kDimmed);
  if (!giftBtn) return;
  payGift(5);
  ResetNextRewardTime();
  if (SoundManager* s = sound(world())) s->onSpinBtn();
  // The closing animation is triggered at 1.5 seconds and the panel hidden at 2.0, which leaves it
  // half a second to play.
  invoke(&DailyRewardController::animWait, 1.5f);
  invoke(&DailyRewardController::disableRewardCanvas, 2.0f);
}

void DailyRewardController::doubleReward() {
  if (collected()) return;
  rt::World& w = world();
  if (UIManager::isReachable(w)) {
    // The flag has to be set before the video is requested, since a finished video pays only the
    // offers whose flag is set.
    isboublereward = true;
    if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
    return;
  }
  if (UIManager* ui = w.findObjectOfType<UIManager>())
    ui->noInternet({.parent = w.find("rewardCanvas"), .message = "No Internet",
                    .localPosition = {0, 500, 0}});
}

void DailyRewardController::afterDoubleDailyReward() {
  // Cleared before the early return, so that a gift already collected does not leave the flag set
  // for the next finished video.
  isboublereward = false;
  if (collected()) return;  // the plain gift was paid: the gift is paid once
  setActive(noThanks, false);
  setActive(adBtn, false);
  if (valTxt)
    if (auto* t = valTxt->getComponent<rt::Text>()) t->setText("+100");
  setActive(continueBtn, true);
  payGift(10);
  ResetNextRewardTime();
}

void DailyRewardController::continueToBack() {
  if (SoundManager* s = sound(world())) s->onSpinBtn();
  invoke(&DailyRewardController::animWait, 0.0f);
  invoke(&DailyRewardController::disableRewardCanvas, 0.0f);
}

void DailyRewardController::animWait() {
  if (rewardCanvas)
    if (auto* anim = rewardCanvas->getComponent<rt::Animator>()) anim->setTrigger("rewardBack");
}

void DailyRewardController::disableRewardCanvas() { setActive(rewardCanvas, false); }

}  // namespace game
