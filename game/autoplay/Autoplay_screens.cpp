// Autoplay: the screens around a level — the fail screen, the clear screen,
// the chest and its prizes, and the shield offer. Their buttons are found by
// the names their rows of the screen table give (screen_table.h).
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/screen_reading.h"
#include "game/ball/BallController.h"
#include "game/flow/UIManager.h"
#include "game/scene/screen_table.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"

namespace game {

namespace {

// A screen that pays coins is left only once it has shown this long and
// been quiet (no coin set to come or flying, no counter running) for a
// moment: a patient player watches the coins land.
constexpr int kQuietFrames = 12;
constexpr int kPayingScreenPatience = 60;

// The continue button of the fail screen: the image of the countdown's
// grandparent (as UIManager reads it).
rt::SceneObject* continueButtonOf(UIManager& ui) {
  rt::Image* countdown = ui.fillAlrt.get();
  rt::SceneObject* parent = countdown ? countdown->object().parent() : nullptr;
  return parent ? parent->parent() : nullptr;
}

}  // namespace

void Autoplay::actOnFail(rt::World& world, UIManager& ui) {
  if (!settled()) return;
  rt::SceneObject* screen = visit_.screen.get();
  rt::SceneObject* next = continueButtonOf(ui);
  bool canContinue = isUsable(next) && ui.fillAlrt && ui.fillAlrt->fillAmount() > 0;
  if (!visit_.videoAsked && canContinue && videoCanBeHad(world)) {
    if (tap(world, next)) {
      visit_.videoAsked = true;
      visit_.videoAskedAt = frame_;
      ++counts_.videosAsked;
      ++counts_.continuesAsked;
    }
    return;
  }
  // Once asked, the video may well outlast the countdown: the restart is
  // what is left only when the video's outcome is in (or overdue) without a
  // continue and the countdown has run out.
  if (visit_.videoAsked && (canContinue || awaitsContinueVideo(ui))) return;
  if (tap(world, findShown(screen, screenRow(Screen::Fail).bot.otherwise)))
    ++counts_.restartsTapped;
}

bool Autoplay::awaitsContinueVideo(UIManager& ui) const {
  // A finished video has revived the ball; the screen closes by itself.
  BallController* ball = activeBall(ui.world());
  if (ball && !ball->isOver) return true;
  // A video's card shows while it plays, and its outcome follows the card.
  if (visit_.cardSeenAt > visit_.videoAskedAt)
    return frame_ - visit_.cardSeenAt < kVideoAnswerFrames;
  return frame_ - visit_.videoAskedAt < kVideoPatienceFrames;
}

void Autoplay::actOnClear(rt::World& world, UIManager& ui) {
  // The coins of the clear start a second after the screen and fly for a
  // while; the chest counter runs meanwhile.
  bool busy = coinsInFlight(world) || ui.isInvoking(&UIManager::countFill) ||
              ui.isInvoking(&UIManager::coinCollect);
  if (!quietFor(busy, kQuietFrames) || shownFor() < kPayingScreenPatience) return;
  tap(world, findShown(visit_.screen.get(), screenRow(Screen::Clear).bot.first));
}

// An offer paid by a video: take the video when one can be had, otherwise
// (or when no prize screen came of it in time) decline.
void Autoplay::takeVideoOrDecline(rt::World& world, Screen offer) {
  if (!settled()) return;
  const BotTaps& taps = screenRow(offer).bot;
  rt::SceneObject* screen = visit_.screen.get();
  rt::SceneObject* video = findShown(screen, taps.first);
  if (!visit_.videoAsked && isUsable(video) && videoCanBeHad(world)) {
    if (tap(world, video)) {
      visit_.videoAsked = true;
      visit_.videoAskedAt = frame_;
      ++counts_.videosAsked;
    }
    return;
  }
  // A finished video opens the next screen over this one; give it time.
  if (visit_.videoAsked && frame_ - visit_.videoAskedAt < kVideoPatienceFrames) return;
  tap(world, findShown(screen, taps.otherwise));
}

void Autoplay::actOnChest(rt::World& world, UIManager&) {
  takeVideoOrDecline(world, Screen::Chest);
}

void Autoplay::actOnPrize(rt::World& world, UIManager& ui) {
  // The prize coins drift to the counter for a long while; they pay when
  // they land or when the scene unloads, so the bot waits only for them to
  // set off.
  bool coming = ui.isInvoking(&UIManager::chestCoinCollect) ||
                ui.isInvoking(&UIManager::coinChestDoubleCollect);
  if (!quietFor(coming, kQuietFrames) || shownFor() < kPayingScreenPatience) return;
  rt::SceneObject* screen = visit_.screen.get();
  const ScreenRow* row = screenRowOf(ui, screen);
  const BotTaps& taps = (row ? *row : screenRow(Screen::SkinPrize)).bot;
  rt::SceneObject* next = findShown(screen, taps.first);
  if (!isUsable(next)) next = findShown(screen, taps.otherwise);
  tap(world, next);
}

void Autoplay::actOnShield(rt::World& world, UIManager&) {
  takeVideoOrDecline(world, Screen::Shield);
}

}  // namespace game
