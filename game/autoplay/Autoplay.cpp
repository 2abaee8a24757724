// Autoplay: the frame's routine (release, look, act), the taps, and what the
// bot does in play, on the home screen and over advertising cards. The other
// screens are in Autoplay_screens.cpp and Autoplay_extras.cpp.
#include "game/autoplay/Autoplay.h"

#include <array>
#include <cmath>

#include "game/autoplay/screen_reading.h"
#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/spinWait.h"
#include "game/scene/screen_table.h"
#include "runtime/platform/AdNetwork.h"
#include "runtime/platform/Preferences.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"

namespace game {

namespace {

// A home screen tap that did not start play (pressed too early) is tried
// again after this long.
constexpr int kStartRetryFrames = 120;
// Taps on the home screen's errands (gift, wheel, store) in one showing of
// it at most, so that an errand that will not open cannot hold play up.
constexpr int kHomeErrandTaps = 4;

// The views, in the order the bot looks at them: the screen object that
// shows each (from the screen table), and what the bot does there.
struct ViewRow {
  BotView view;
  std::string_view name;
  rt::SceneObject* (*screenOf)(UIManager& ui);
  void (Autoplay::*act)(rt::World&, UIManager&);
};

template <Screen id>
rt::SceneObject* screen(UIManager& ui) {
  return screenObject(ui, id);
}

template <Screen id>
constexpr ViewRow onScreen(BotView view, void (Autoplay::*act)(rt::World&, UIManager&)) {
  return {view, screenRow(id).name, screen<id>, act};
}

// Either prize of the chest: the bot does the same on both.
rt::SceneObject* prizeScreen(UIManager& ui) {
  for (Screen id : {Screen::SkinPrize, Screen::CoinPrize})
    if (rt::SceneObject* shown = screenObject(ui, id); isShown(shown)) return shown;
  return nullptr;
}

rt::SceneObject* ballInPlay(UIManager& ui) {
  BallController* ball = activeBall(ui.world());
  return ball ? &ball->object() : nullptr;
}

}  // namespace

// A friend of Autoplay's, so that the table may name its private actions.
struct AutoplayViews {
  static const std::array<ViewRow, 11>& rows() {
    using A = Autoplay;
    static const std::array<ViewRow, 11> table{{
        onScreen<Screen::Fade>(BotView::Fade, nullptr),
        onScreen<Screen::Gift>(BotView::Gift, &A::actOnGift),
        onScreen<Screen::Wheel>(BotView::Wheel, &A::actOnWheel),
        onScreen<Screen::Store>(BotView::Store, &A::actOnStore),
        onScreen<Screen::Shield>(BotView::Shield, &A::actOnShield),
        {BotView::Prize, "prize", prizeScreen, &A::actOnPrize},
        onScreen<Screen::Chest>(BotView::Chest, &A::actOnChest),
        onScreen<Screen::Clear>(BotView::Clear, &A::actOnClear),
        onScreen<Screen::Fail>(BotView::Fail, &A::actOnFail),
        onScreen<Screen::Home>(BotView::Home, &A::actOnHome),
        {BotView::Play, "play", ballInPlay, &A::actOnPlay},
    }};
    return table;
  }
};

std::string_view botViewName(BotView view) {
  if (view == BotView::Idle) return "idle";
  if (view == BotView::Ad) return "ad";
  for (const ViewRow& row : AutoplayViews::rows())
    if (row.view == view) return row.name;
  return "?";
}

namespace {
// Mixed into the session's seed for the stream of tap delays, so that the
// delays do not repeat the game's own draws.
constexpr uint64_t kTapDelayStream = 0x7461702d64656c61ULL;
}  // namespace

Autoplay::Autoplay(AutoplayChoices choices) : choices_(choices) {
  tapDelays_.setSeed(choices_.tapSeed ^ kTapDelayStream);
}

int Autoplay::tapDelayFrames() {
  if (choices_.tapSpreadMs <= 0) return 0;
  int ms = tapDelays_.intRange(0, choices_.tapSpreadMs + 1);
  return int(std::lround(double(ms) / (1000.0 * rt::Time::kFrameSeconds)));
}

void Autoplay::beforeFrame(rt::World& world) {
  ++frame_;
  if (pendingRelease_) {
    sendPointer(world, *pendingRelease_, false, choices_.pointer);
    pendingRelease_.reset();
    return;
  }
  UIManager* ui = world.findObjectOfType<UIManager>();
  rt::SceneObject* screen = nullptr;
  BotView seen = look(world, ui, screen);
  // A card over a screen does not end the screen's visit: what was asked
  // there (a video) is remembered when the card goes.
  if (seen != BotView::Ad && (seen != visit_.view || screen != visit_.screen.get()))
    enter(seen, screen);
  view_ = seen;
  if (seen == BotView::Ad) {
    visit_.cardSeenAt = frame_;
    actOnAd(world);
    return;
  }
  if (!ui) return;
  for (const ViewRow& row : AutoplayViews::rows())
    if (row.view == seen && row.act) (this->*row.act)(world, *ui);
}

BotView Autoplay::look(rt::World& world, UIManager* ui, rt::SceneObject*& screen) const {
  screen = nullptr;
  auto* ads = world.findSystem<rt::AdNetwork>();
  if (ads && ads->isCardShown()) return BotView::Ad;
  if (!ui) return BotView::Idle;
  for (const ViewRow& row : AutoplayViews::rows()) {
    rt::SceneObject* shown = row.screenOf(*ui);
    if (isShown(shown)) {
      screen = shown;
      return row.view;
    }
  }
  return BotView::Idle;
}

void Autoplay::enter(BotView view, rt::SceneObject* screen) {
  visit_ = Visit{};
  jumpDueAt_.reset();  // a late jump tap belongs to the play it was meant for
  waitingSince_ = frame_;
  visit_.view = view;
  visit_.screen = screen;
  visit_.since = frame_;
  visit_.quietSince = frame_;
}

bool Autoplay::quietFor(bool busy, int frames) {
  if (busy) visit_.quietSince = frame_;
  return !busy && frame_ - visit_.quietSince >= frames;
}

bool Autoplay::tap(rt::World& world, rt::SceneObject* control) {
  if (frame_ - lastControlTap_ < kTapSpacingFrames) return false;
  if (!isUsable(control, view_ == BotView::Ad)) return false;
  std::optional<rt::Vec2> at = tapPointOf(world, *control);
  if (!at) return false;
  sendPointer(world, *at, true, choices_.pointer);
  pendingRelease_ = *at;
  lastControlTap_ = frame_;
  ++counts_.controlTaps;
  ++visit_.actions;
  return true;
}

bool Autoplay::tapEmptySpace(rt::World& world) {
  std::optional<rt::Vec2> at = emptyPoint(world);
  if (!at) return false;
  sendPointer(world, *at, true, choices_.pointer);
  pendingRelease_ = *at;
  return true;
}

// ---- advertising cards ----

void Autoplay::actOnAd(rt::World& world) {
  auto* ads = world.findSystem<rt::AdNetwork>();
  // An interstitial can be closed at once; a video only once it has played
  // to its end (its Close appears then), which is what pays its reward.
  rt::Button* close = ads ? ads->closeButton() : nullptr;
  if (close && tap(world, &close->object())) ++counts_.adsClosed;
}

// ---- the home screen ----

void Autoplay::actOnHome(rt::World& world, UIManager& ui) {
  (void)ui;
  if (!settled() || !SelectionScript::canStartGame) return;
  if (visit_.acted) {
    if (frame_ - visit_.actedAt < kStartRetryFrames) return;
    visit_.acted = false;  // the tap did not start play: try again
  }
  bool errands = visit_.actions < kHomeErrandTaps;
  if (choices_.rewards && errands) {
    // Each home button shows a ready mark when its reward can be had.
    if (DailyRewardController* gift = world.findObjectOfType<DailyRewardController>()) {
      rt::SceneObject* button = gift->giftBtn.get();
      rt::SceneObject* ready = button ? button->child(1) : nullptr;
      if (isShown(ready) && tap(world, button)) return;
    }
    if (spinWait* wheel = world.findObjectOfType<spinWait>()) {
      rt::SceneObject* button = &wheel->object();
      rt::SceneObject* ready = button->childCount() > 2 ? button->child(2) : nullptr;
      if (isShown(ready) && tap(world, button)) return;
    }
  }
  // The store button is the one the game finds by name for its badge.
  if (choices_.shop && errands && storeOffersABall(world) && tap(world, world.find("store")))
    return;
  if (frame_ - lastControlTap_ < kTapSpacingFrames) return;
  if (tapEmptySpace(world)) {
    visit_.acted = true;
    visit_.actedAt = frame_;
  }
}

// ---- play ----

void Autoplay::actOnPlay(rt::World& world, UIManager& ui) {
  BallController* ball = activeBall(ui.world());
  // The jump test of BallController, but for the selection, which the bot's
  // own press on empty space clears before the ball looks.
  bool canJump = ball && !ball->isOver && ball->body() && ball->body()->activeSelf() &&
                 !isShown(ui.storeCanvas) && !isShown(ui.ovrCanvas) && !isShown(ui.homeCanvas) &&
                 !isShown(ui.shieldCanvas) && !isShown(ui.spinCanvas) && !ui.isLevelClear &&
                 !ui.canTap;
  if (!canJump) {
    jumpDueAt_.reset();
    return;
  }
  if (jumpDueAt_) {
    // The finger is on its way: the tap lands when it lands, whatever the
    // ball has done since the frame was chosen.
    if (frame_ < *jumpDueAt_) return;
    jumpDueAt_.reset();
    if (tapEmptySpace(world)) ++counts_.jumps;
    return;
  }
  if (ball->hitCount != lastHits_) {
    lastHits_ = ball->hitCount;
    waitingSince_ = frame_;
  }
  forecast_ = forecastJump(world, *ball, choices_.margins);
  const int64_t waited = frame_ - waitingSince_;
  bool go = forecast_.safe;
  if (!go && forecast_.exact && waited >= kPatienceFrames)
    go = waited >= kLastResortFrames ||
         (forecast_.passCounts && forecast_.wallClearanceDegrees >= 0);
  if (!go) return;
  if (int late = tapDelayFrames(); late > 0) {
    jumpDueAt_ = frame_ + late;
    return;
  }
  if (tapEmptySpace(world)) ++counts_.jumps;
}

}  // namespace game
