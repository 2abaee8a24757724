#include "game/autoplay/autoplay_run.h"

#include <algorithm>

#include "game/autoplay/screen_reading.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/flow/UIManager.h"
#include "runtime/platform/Preferences.h"
#include "runtime/platform/process_memory.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

rt::Preferences* storeOf(rt::World& world) {
  Platform* p = world.service<Platform>();
  return p ? p->prefs : nullptr;
}

// What the runner follows of one level attempt (one load of the play scene).
struct Attempt {
  LevelReport report;
  int64_t firstFrame = 0;
  double playStartedAt = -1;  // game time the ball came into play
  double endedAt = -1;        // game time of the clear or the last death
  bool ballWasOver = false;
  bool reviving = false;  // revived, and the fail screen not yet gone
  int hits = 0;           // rings the ball has passed so far
  double stillSeconds = 0;  // play shown since the last pass, death or clear
};

Attempt freshAttempt(rt::World& world, int64_t frame) {
  Attempt a;
  a.firstFrame = frame;
  if (rt::Preferences* store = storeOf(world)) a.report.level = store->getInt(keys::kLevel);
  return a;
}

// `playShown`: the bot saw the ball in play before this frame, no screen over it.
void follow(rt::World& world, Attempt& a, AutoplaySummary& sum, bool playShown) {
  UIManager* ui = world.findObjectOfType<UIManager>();
  if (!ui) return;
  const double now = world.time().time;
  a.report.rings = ui->circleCount;
  if (playShown) a.stillSeconds += world.time().deltaTime;
  BallController* ball = activeBall(world);
  if (ball) {
    if (a.playStartedAt < 0) a.playStartedAt = now;
    a.report.percent = int(ball->prcntage);
    if (ball->hitCount != a.hits) {
      a.hits = ball->hitCount;
      a.stillSeconds = 0;
    }
    if (ball->isOver && !a.ballWasOver) {
      ++a.report.deaths;
      ++sum.deaths;
      a.endedAt = now;
      a.stillSeconds = 0;
    }
    if (ball->isOver)
      a.reviving = false;
    else if (a.ballWasOver)
      a.reviving = true;
    // A revival is a continue once play goes on: the fail screen closed and
    // no restart's fade under way (a restart reloads the scene first).
    if (a.reviving && !isShown(ui->ovrCanvas) && !isShown(ui->fadeIn)) {
      a.reviving = false;
      ++a.report.continues;
      ++sum.continues;
    }
    a.ballWasOver = ball->isOver;
  }
  if (!a.report.cleared) {
    a.report.score = UIManager::currentScore;
    if (ui->isLevelClear) {
      a.report.cleared = true;
      a.report.percent = 100;
      a.endedAt = now;
    }
  }
  if (a.report.cleared) a.stillSeconds = 0;
}

// The report of an attempt that ends now.
void closeAttempt(Attempt& a, const AutoplayOptions& options, int64_t frames) {
  LevelReport& r = a.report;
  r.frames = frames - a.firstFrame;
  if (options.measureMemory) r.peakResidentKb = std::max(r.peakResidentKb, rt::residentMemoryKb());
  if (a.playStartedAt >= 0 && a.endedAt >= a.playStartedAt)
    r.gameSeconds = a.endedAt - a.playStartedAt;
}

}  // namespace

AutoplaySummary runAutoplay(rt::World& world, const AutoplayOptions& options,
                            std::function<void(const LevelReport&)> onLevel) {
  Autoplay bot({.shop = options.shop,
                .rewards = options.rewards,
                .margins = options.margins,
                .pointer = options.pointer,
                .tapSpreadMs = options.tapSpreadMs,
                .tapSeed = world.random().seed()});
  AutoplaySummary sum;
  const int levels = std::max(1, options.levels);
  const int64_t cap =
      options.maxFrames > 0 ? options.maxFrames : AutoplayOptions::kFramesPerLevel * levels;
  const double startTime = world.time().time;
  int loads = world.sceneLoadCount();
  rt::Preferences* store = storeOf(world);
  int coins = store ? store->getInt(keys::kCoin) : 0;
  Attempt attempt = freshAttempt(world, 0);

  auto before = [&]() -> bool {
    if (sum.levelsCleared >= levels || sum.stuck || world.quitRequested()) return false;
    if (sum.frames >= cap) {
      sum.hitFrameCap = true;
      return false;
    }
    bot.beforeFrame(world);
    return true;
  };
  auto after = [&] {
    ++sum.frames;
    if (options.afterFrame) options.afterFrame(world);
    if (options.measureMemory && sum.frames % AutoplayOptions::kMemorySampleFrames == 0)
      attempt.report.peakResidentKb =
          std::max(attempt.report.peakResidentKb, rt::residentMemoryKb());

    if ((store = storeOf(world))) {
      int now = store->getInt(keys::kCoin);
      if (now > coins) sum.coinsEarned = saturatedInt(int64_t(sum.coinsEarned) + now - coins);
      coins = now;
    }
    if (world.sceneLoadCount() != loads) {
      // The scene reloaded: the attempt is over (a load with neither a clear
      // nor a death, such as the first one after the loading scene, is not
      // an attempt).
      loads = world.sceneLoadCount();
      LevelReport& r = attempt.report;
      if (r.cleared || r.deaths > 0) {
        closeAttempt(attempt, options, sum.frames);
        ++sum.attempts;
        if (r.cleared)
          ++sum.levelsCleared;
        else
          ++sum.restarts;
        if (onLevel) onLevel(r);
      }
      attempt = freshAttempt(world, sum.frames);
      return;
    }
    follow(world, attempt, sum, bot.view() == BotView::Play);
    if (attempt.stillSeconds >= AutoplayOptions::kStuckSeconds) {
      LevelReport& r = attempt.report;
      r.stuck = true;
      attempt.endedAt = world.time().time;
      closeAttempt(attempt, options, sum.frames);
      ++sum.attempts;
      sum.stuck = true;  // ends the run: before() plays no further frame
      if (onLevel) onLevel(r);
    }
  };

  if (options.frameDriver) {
    options.frameDriver({before, after});
  } else {
    while (before()) {
      world.frame();
      after();
    }
  }
  // The level the run stopped on counts as played once its play had begun.
  sum.levelsPlayed = sum.levelsCleared;
  if (sum.levelsCleared < levels && attempt.playStartedAt >= 0) ++sum.levelsPlayed;
  sum.gameSeconds = world.time().time - startTime;
  sum.bot = bot.counts();
  return sum;
}

}  // namespace game
