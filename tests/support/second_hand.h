// The second hand of a bot session: it takes the video offers the bot leaves
// alone (the bot continues, opens the chest and takes the shield by video,
// collects the free gift and spins the free turn), each once per showing of
// its screen, the way a player who likes rewards would:
//
//   home screen   "Win a Ball"              gift panel   double the gift
//   store         the video ball offer,     wheel        a second turn by video
//                 free coins (when short),
//                 a swipe to the coins page
//   level clear   double the coins          coin prize   double the coins
//
// (The bot closes the wheel, and moves on from the level clear, on the frame
// after a video's card goes down, before the video's reward arrives: the
// second turn is then not spun, and the doubled clear coins fly, frozen,
// until the scene unloads and pays them.)
//
// From the fourth scene on it takes a break: it jumps into a wall once, as
// a careless player does (the ball unprotected, three rings up; the bot
// then continues by video), and takes no offer until an interstitial has
// shown (the videos it takes would otherwise keep restarting the
// interstitial's spacing), then takes them again.
//
// It presses buttons as a tap's click would (rt::Button::click), never while
// the bot's own tap is under way, while an ad's card is up, or while the
// store rolls; it acts after a screen has shown for a few frames, before the
// bot (which waits for Autoplay::kSettleFrames) would move on.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "game/autoplay/Autoplay.h"
#include "game/autoplay/jump_forecast.h"
#include "game/autoplay/screen_reading.h"
#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"

namespace game::test {

class SecondHand {
 public:
  static constexpr int kLookFrames = 10;   // a screen shows this long before the hand acts
  static constexpr int kSpacingFrames = 30;
  static constexpr int kBreakFromScene = 4;

  // Offers pressed, by name.
  const std::map<std::string, int>& presses() const { return presses_; }
  // Showings of each screen, by its object's name.
  const std::map<std::string, int>& visits() const { return visits_; }

  void afterFrame(rt::World& w) {
    ++frame_;
    if (jumpRelease_) {
      releaseAt(w, *jumpRelease_);
      jumpRelease_.reset();
      return;
    }
    UIManager* ui = w.findObjectOfType<UIManager>();
    rt::SceneObject* screen = ui ? topScreen(*ui) : nullptr;
    auto* ads = w.findSystem<rt::AdNetwork>();
    bool onBreak = w.sceneLoadCount() >= kBreakFromScene &&
                   (!crashed_ || !ads || ads->interstitialShowCount() == 0);
    if (onBreak && !screen && ui && !crashed_ && !w.input().pointerHeld) jumpIntoAWall(w, *ui);
    if (screen != screen_.get()) {
      if (screen) ++visits_[screen->name()];
      screen_ = screen;
      since_ = frame_;
      done_.clear();
    }
    if (!screen || frame_ - since_ < kLookFrames || w.input().pointerHeld ||
        frame_ - last_ < kSpacingFrames)
      return;
    if (onBreak || (ads && ads->isCardShown())) return;
    cameraFollow* cam = w.findObjectOfType<cameraFollow>();
    if (cam && cam->storeBackBtn && cam->storeBackBtn->color().a != 1.0f) return;  // a roll
    if (!videoCanBeHad(w)) return;

    if (screen == ui->homeCanvas.get()) {
      if (ballAdWait* offer = w.findObjectOfType<ballAdWait>();
          offer && SelectionScript::canStartGame && offer->timeDisplayText &&
          offer->timeDisplayText->text() == ballAdWait::kReadyText)
        press("win a ball", &offer->object());
    } else if (screen == ui->rewardCanvas.get()) {
      if (DailyRewardController* gift = w.findObjectOfType<DailyRewardController>())
        press("double gift", gift->adBtn.get());
    } else if (screen == ui->spinCanvas.get()) {
      pressOnWheel(w);
    } else if (screen == ui->storeCanvas.get()) {
      pressInStore(w, cam);
    } else if (screen == ui->clearPop.get()) {
      if (frame_ - since_ > 40) press("double clear coins", w.find("chestAdButton"));
    } else if (screen == ui->coinRewardPop.get()) {
      press("double chest coins", findShown(screen, "double"));
    }
  }

 private:
  // The screen in front, in the order the bot looks at them.
  static rt::SceneObject* topScreen(UIManager& ui) {
    for (rt::SceneObject* s : {ui.rewardCanvas.get(), ui.spinCanvas.get(), ui.storeCanvas.get(),
                               ui.shieldCanvas.get(), ui.skinRewardPop.get(),
                               ui.coinRewardPop.get(), ui.chestRewardPop.get(), ui.clearPop.get(),
                               ui.ovrCanvas.get(), ui.homeCanvas.get()})
      if (isShown(s)) return s;
    return nullptr;
  }

  // The video ball offer shows only while the video page does; free coins
  // are taken while the coins do not reach the price; once they do, the
  // hand swipes to the coins page, where the bot buys (a store showing a
  // video ball in use opens on the video page).
  void pressInStore(rt::World& w, cameraFollow* cam) {
    AdWait* offer = w.findObjectOfType<AdWait>();
    if (offer && press("store video ball", offer->adBtn.get())) return;
    rt::Preferences& store = prefs(w);
    bool affordable = store.getInt(keys::kCoin) >= store.getInt(keys::kRequiredCoin);
    if (!affordable && cam && cam->getCoinBtn &&
        press("store coins", &cam->getCoinBtn->object()))
      return;
    storeScroll* pager = w.findObjectOfType<storeScroll>();
    if (affordable && pager && pager->currentPage != 0 && !pager->lerp && !pager->dragging) {
      pager->SetPage(0);  // where a swipe to the coins page comes to rest
      pager->SetPageSelection(0);
      ++presses_["swipe to the coins page"];
    }
  }

  void pressOnWheel(rt::World& w) {
    FortuneWheelManager* wheel = w.findObjectOfType<FortuneWheelManager>();
    if (!wheel || wheel->_isStarted || coinsInFlight(w)) return;
    // After the free turn has paid, a video buys a second turn.
    press("wheel spin", wheel->buyButton ? &wheel->buyButton->object() : nullptr);
  }

  void jumpIntoAWall(rt::World& w, UIManager& ui) {
    BallController* ball = activeBall(w);
    if (!ball || ball->isOver || ball->auraOn() || ui.isLevelClear || ball->hitCount < 3 ||
        !isShown(ball->body()))
      return;
    if (auto* ads = w.findSystem<rt::AdNetwork>(); ads && ads->isCardShown()) return;
    JumpForecast f = forecastJump(w, *ball, {});
    if (!f.exact || !f.ringAbove || f.wallClearanceDegrees > -10) return;
    std::optional<rt::Vec2> at = emptyPoint(w);
    if (!at) return;
    pressAt(w, *at);
    jumpRelease_ = *at;
    crashed_ = true;
    ++presses_["jump into a wall"];
  }

  // Presses a usable control once per showing of its screen.
  bool press(const std::string& offer, rt::SceneObject* control) {
    if (done_.count(offer) || !isUsable(control)) return false;
    auto* button = control->getComponent<rt::Button>();
    if (!button) return false;
    done_[offer] = true;
    ++presses_[offer];
    last_ = frame_;
    button->click();
    return true;
  }

  int64_t frame_ = 0, since_ = 0, last_ = -kSpacingFrames;
  bool crashed_ = false;
  std::optional<rt::Vec2> jumpRelease_;
  rt::Ref<rt::SceneObject> screen_;
  std::map<std::string, bool> done_;
  std::map<std::string, int> presses_;
  std::map<std::string, int> visits_;
};

}  // namespace game::test
