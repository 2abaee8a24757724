// A session of the real play scene with every screen, headless, on a
// temporary profile: the bot plays through the real controls, videos finish
// a little later (as a real network answers), and now and then the session
// taps into a wall on purpose (putting out the ball's aura, which would
// break through), so that deaths, the fail screen and continues are part
// of what the game frames do.
#pragma once

#include <cstdint>

#include "game/autoplay/Autoplay.h"
#include "game/autoplay/jump_forecast.h"
#include "game/autoplay/taps.h"
#include "runtime/audio/AudioSystem.h"
#include "tests/support/autoplay_fixture.h"

namespace bench {

class BotSession {
 public:
  // `crashEvery`: a jump into a wall after this many of the bot's jumps (0: never).
  // The clips are made ahead on the audio system's helper, as the windowed
  // game makes them, so no frame synthesises one.
  BotSession(int level, uint64_t seed, int crashEvery)
      : bot_(level, seed), crashEvery_(crashEvery), answer_(bot_.options(1).afterFrame) {
    rt::AudioSystem& audio = world().system<rt::AudioSystem>();
    audio.makeClipsAhead();
    audio.clipMaker().finish();
  }

  rt::World& world() { return *bot_.world; }
  game::UIManager* ui() { return bot_.ui(); }
  game::BallController* ball() { return bot_.ball(); }

  // Sets the controls for the coming frame: the bot's taps, or a tap into
  // a wall when one is due and the jump from here would hit one.
  void beforeFrame() {
    if (release_) {
      game::releaseAt(world(), {30, 300});
      release_ = false;
      return;
    }
    if (crashDue() && intoAWallNow()) {
      game::pressAt(world(), {30, 300});
      release_ = true;
      jumpsAtCrash_ = player_.counts().jumps;
      return;
    }
    player_.beforeFrame(world());
  }
  // After the frame: the video network answers.
  void afterFrame() {
    answer_(world());
    game::BallController* b = ball();
    bool over = b && b->isOver;
    if (over && !wasOver_) ++deaths_;
    wasOver_ = over;
  }

  // Runs whole frames until `done` holds or `limit` frames passed.
  template <class Pred>
  bool playUntil(Pred done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      beforeFrame();
      world().frame();
      afterFrame();
    }
    return done();
  }

  int deaths() const { return deaths_; }
  const game::AutoplayCounts& counts() const { return player_.counts(); }

 private:
  bool crashDue() const {
    return crashEvery_ > 0 && player_.view() == game::BotView::Play &&
           player_.counts().jumps - jumpsAtCrash_ >= crashEvery_;
  }
  bool intoAWallNow() {
    game::UIManager* u = ui();
    game::BallController* b = ball();
    if (!u || !b || b->isOver || u->isLevelClear || u->canTap) return false;
    game::JumpForecast f = game::forecastJump(world(), *b, {});
    if (!f.exact || !f.ringAbove || f.wallClearanceDegrees > -10) return false;
    // A glowing ball breaks through walls: this jump is meant to end on one.
    if (b->auraOn()) b->aura()->setActive(false);
    return true;
  }

  game::test::BotWorld bot_;
  game::Autoplay player_;
  int crashEvery_;
  std::function<void(rt::World&)> answer_;
  bool release_ = false;
  int deaths_ = 0;
  bool wasOver_ = false;
  int jumpsAtCrash_ = 0;
};

}  // namespace bench
