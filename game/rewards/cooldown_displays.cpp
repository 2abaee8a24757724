// The per-frame displays and claims of the cooldown members spinWait,
// ballAdWait and AdWait.
#include "game/core/ball_keys.h"
#include "game/core/play_events.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/spinWait.h"
#include "game/services/demoads.h"
#include "game/sound/SoundManager.h"
#include "runtime/platform/Preferences.h"

namespace game {

namespace {

// "Ready" shows a child and a ready text; "waiting" hides it and counts down.
template <class Member>
void showReadyChild(Member& m, size_t childIndex, const char* readyText, bool ready) {
  // The child's active state serves as the memory of what was shown last. The ready text is
  // therefore written on the change from waiting to ready, and later ready frames return early.
  // Without a child, the text is written on every ready call.
  rt::SceneObject* child = m.object().child(childIndex);
  bool shown = child && child->activeSelf();
  if (ready) {
    if (shown) return;
    if (child) child->setActive(true);
    if (rt::Text* t = m.timeDisplayText.get()) t->setText(readyText);
    return;
  }
  // shown is true only when the child exists, so no further null test is needed.
  if (shown) child->setActive(false);
}

void askVideo(rt::World& w) {
  if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
}

// Takes the first wheel found, or null when there is none.
FortuneWheelManager* wheelOf(rt::World& w) {
  auto all = w.findObjectsOfType<FortuneWheelManager>(true);
  return all.empty() ? nullptr : all.front();
}

}  // namespace

void spinWait::update() {
  bool ready = instanceReady();
  showReadyChild(*this, 2, kReadyText, ready);
  // Overwriting the label also closes claimAd(), which accepts only the ready text. Hours are left
  // out, so 5 h 59 min 10 s reads "59:10".
  if (!ready) showCountdown(false);
}

void spinWait::claimAd() {
  rt::Text* label = timeDisplayText.get();
  // The label's text is the gate, not the cooldown itself: a claim counts only while the ready
  // text is on display.
  if (!label || label->text() != kReadyText) return;
  rt::World& w = world();
  UIManager* ui = w.findObjectOfType<UIManager>();
  if (!ui) return;
  if (rt::Text* t = ui->coinText.get()) t->setText(std::to_string(prefs(w).getInt(keys::kCoin)));
  rt::SceneObject* screen = ui->spinCanvas.get();
  if (screen && ui->bgInt >= 0 && size_t(ui->bgInt) < ui->bgSprites.size())
    if (auto* image = screen->getComponent<rt::Image>()) image->setSprite(ui->bgSprites[size_t(ui->bgInt)]);
  if (FortuneWheelManager* wheel = wheelOf(w)) {
    // For the free turn the spin button is opaque and the buy button half transparent; both are
    // set before the screen is shown.
    if (rt::Image* b = wheel->spinButton.get()) b->setColor({1, 1, 1, 1});
    if (rt::Image* b = wheel->buyButton.get()) b->setColor({1, 1, 1, 0.5f});
  }
  if (screen) screen->setActive(true);
  // The free turn is used up by opening the wheel, spun or not.
  ResetNextReward();
}

void ballAdWait::onEnable() {
  // Counted afresh on each enable, as the total would otherwise grow when the object is enabled
  // again.
  checkBallInt = 0;
  rt::Preferences& store = prefs(world());
  for (int i = 10; i <= 18; ++i)
    if (store.getString(ballKey(i), "") == keys::kAvailable) ++checkBallInt;
  // Keys 10 to 18 are nine balls. When all nine hold kAvailable there is none left to win and the
  // offer hides itself; with eight it stays.
  if (checkBallInt == 9) object().setActive(false);
}

void ballAdWait::update() {
  bool ready = instanceReady();
  showReadyChild(*this, 0, kReadyText, ready);
  if (!ready) showCountdown(false);
}

void ballAdWait::claimAd() {
  rt::World& w = world();
  // The connection is tested before the label, so a tap without one brings up the message even
  // during the wait.
  if (UIManager::isReachable(w)) {
    rt::Text* label = timeDisplayText.get();
    if (!label || label->text() != kReadyText) return;
    // Set before the request, so that the finished video finds the flag and runs
    // aftrHomeAdForBall().
    winball = true;
    askVideo(w);
    return;
  }
  if (UIManager* ui = w.findObjectOfType<UIManager>())
    ui->noInternet({.parent = w.find("frontCanvas"), .message = "No Internet",
                    .localPosition = {0, 140, 0}});
}

void ballAdWait::aftrHomeAdForBall() {
  rt::World& w = world();
  // Cleared whether or not a UIManager is found, so the next finished video does not run this
  // again.
  winball = false;
  if (UIManager* ui = w.findObjectOfType<UIManager>()) {
    if (rt::SceneObject* store = ui->storeCanvas.get()) store->setActive(true);
    if (rt::SceneObject* front = ui->frontCanvas.get()) front->setActive(false);
  }
  // The cooldown restarts when the pager starts the roll, in the frame that
  // stores the roll's view: the wait is never used up without the view.
  raise(playEvents(w).openStoreAtVideoBalls);
}

// Swaps the button and the countdown only when the state changes, judged by which of them is
// active, while the countdown text is renewed on every waiting frame.
void AdWait::update() {
  if (!instanceReady()) {
    if (timeDisplay && !timeDisplay->activeSelf()) {
      timeDisplay->setActive(true);
      if (adBtn) adBtn->setActive(false);
    }
    showCountdown(false);
  } else if (adBtn && !adBtn->activeSelf()) {
    adBtn->setActive(true);
    if (timeDisplay) timeDisplay->setActive(false);
  }
}

void AdWait::claimAd() {
  rt::World& w = world();
  rt::Image* button = askAdButton.get();
  // Only exact opaque white passes. forAdBasedBall() sets alpha to 0.5, so further taps are
  // ignored until the colour is white again.
  if (!button || !(button->color() == rt::Color{1, 1, 1, 1})) return;
  if (UIManager::isReachable(w)) {
    storeballadbool = true;
    askVideo(w);
    return;
  }
  if (UIManager* ui = w.findObjectOfType<UIManager>())
    ui->noInternet({.parent = w.find("adUnlock"), .message = "No Internet", .scale = 0.9f,
                    .localPosition = {0, 125, 0}});
}

// Unlike the home offer, this one restarts its cooldown at once, in the same call that raises the
// event.
void AdWait::aftrBallAdRward() {
  storeballadbool = false;
  forAdBasedBall();
  ResetNextReward();
}

void AdWait::forAdBasedBall() {
  raise(playEvents(world()).offerVideoBall);
  if (rt::Image* button = askAdButton.get()) button->setColor({1, 1, 1, 0.5f});
}

}  // namespace game
