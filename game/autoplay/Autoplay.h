// Autoplay: a bot that plays the game through its real controls. Before each
// frame it may put the pointer down (and lifts it on the next frame, as
// taps.h does); it never calls a game operation. It reads the world to decide:
//
// - Play: it taps when the forecast (jump_forecast.h) says the jump from the
//   coming frame gets through the ring above without touching a wall or a
//   spike, and that the pass will count; never otherwise. While a jump is
//   on it waits for the ball to come back to rest size. With a tap spread it
//   plays like a person: each jump's tap lands a random 0 to tapSpreadMs
//   milliseconds after the frame it chose (at the game frame nearest that
//   moment), whatever the ball does in between. It is patient, not endless:
//   when no safe moment has come for kPatienceFrames since the last ring, it
//   takes the first jump that clears the walls whatever the spikes do, and
//   after kLastResortFrames any jump at all, as a player would rather risk a
//   death than wait for ever (a ring whose gap a spike keeps guarding).
// - Screens: a patient player's choices. On the home screen it taps empty
//   space to start; on the fail screen it continues by video when the
//   continue button is still usable, a video can be had and the internet is
//   reachable, and then waits for the video's outcome (it may outlast the
//   countdown); it restarts when no continue came of it, or none could be
//   asked; it closes interstitial cards and, after a
//   video has played to its end, the video card (it never skips); on the
//   clear screen it waits until the coins have landed and the chest counter
//   stopped, then continues; it opens a full chest by video when it can,
//   else declines; it continues from the prize screens once their coins are
//   on their way (they pay when they land or the scene unloads, and drift
//   for a long while); it takes the shield
//   by video when it can, else declines. With `shop` it buys a random ball
//   whenever the coins reach the price (and makes sure it is selected); with
//   `rewards` it collects the daily gift and spins the wheel when they are
//   ready, then closes them.
//
// A control is tapped only when it is usable (active, interactable, its
// image fully opaque) and is what the pointer would hit at its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "game/autoplay/jump_forecast.h"
#include "game/autoplay/taps.h"
#include "runtime/math/math.h"
#include "runtime/scene/Random.h"
#include "runtime/scene/Ref.h"

namespace rt {
class World;
class SceneObject;
}  // namespace rt

namespace game {

class UIManager;
enum class Screen;  // game/scene/screen_table.h
class BallController;

struct AutoplayChoices {
  bool shop = false;     // buy a random ball whenever the coins reach the price
  bool rewards = false;  // collect the daily gift and spin the wheel when ready
  ForecastMargins margins;
  PointerRoute pointer;  // where its taps go (empty: the World's input)
  // Each jump's tap lands a random 0 to this many milliseconds late (0: on
  // the chosen frame). The delays come from a random stream of the bot's
  // own, seeded from tapSeed, so the game's own draws stay as they are.
  int tapSpreadMs = 0;
  uint64_t tapSeed = 0;
};

// What the bot sees in front of it, in the order it looks (the first that
// holds wins).
enum class BotView {
  Idle,    // nothing to act on (loading, a scene without screens)
  Ad,      // a full-screen advertising card
  Fade,    // the fade to the next level
  Gift,    // the daily gift panel
  Wheel,   // the fortune wheel
  Store,   // the ball store
  Shield,  // the start-of-level shield offer
  Prize,   // a chest prize (a ball or coins)
  Chest,   // the full chest
  Clear,   // the level-clear screen
  Fail,    // the game-over screen
  Home,    // the home screen
  Play,    // the ball in play
};
std::string_view botViewName(BotView view);

struct AutoplayCounts {
  int jumps = 0;           // taps in play (each one a jump)
  int controlTaps = 0;     // taps on interface controls
  int adsClosed = 0;       // advertising cards closed
  int videosAsked = 0;     // video offers tapped (continue, chest, shield)
  int continuesAsked = 0;  // of those, continues after a death
  int restartsTapped = 0;
  int ballsBought = 0;     // random unlocks started in the store
  int giftsCollected = 0;
  int wheelSpins = 0;
};

class Autoplay {
 public:
  explicit Autoplay(AutoplayChoices choices = {});

  // Looks at the world and sets the pointer for the coming frame. Call it
  // before every world.frame().
  void beforeFrame(rt::World& world);

  BotView view() const { return view_; }
  const AutoplayCounts& counts() const { return counts_; }
  // The forecast of the last frame the ball could have jumped in.
  const JumpForecast& lastForecast() const { return forecast_; }
  const AutoplayChoices& choices() const { return choices_; }

  // Frames a screen must have been showing before the bot acts on it (its
  // entry animation), and the wait between two taps on controls.
  static constexpr int kSettleFrames = 24;
  static constexpr int kTapSpacingFrames = 20;
  // How long a video offer may take before the bot gives up on it (the
  // card, if any, is waited for separately), and how long its outcome may
  // take once its card has gone.
  static constexpr int kVideoPatienceFrames = 600;
  static constexpr int kVideoAnswerFrames = 60;
  // How long in play without a ring passed before the bot takes a risky
  // jump (walls clear, spikes not), and then any jump.
  static constexpr int kPatienceFrames = 30 * 60;
  static constexpr int kLastResortFrames = 45 * 60;

 private:
  // One showing of one screen: what the bot did there.
  struct Visit {
    BotView view = BotView::Idle;
    rt::Ref<rt::SceneObject> screen;
    int64_t since = 0;
    bool videoAsked = false;
    int64_t videoAskedAt = 0;
    int64_t cardSeenAt = 0;  // the last frame an advertising card covered it
    bool acted = false;    // the screen's main action was taken
    int64_t actedAt = 0;
    int actions = 0;       // taps on this screen so far
    bool closing = false;  // the way out was tapped
    int64_t quietSince = 0;  // the last frame something on it was still busy
  };
  friend struct AutoplayViews;

  BotView look(rt::World& world, UIManager* ui, rt::SceneObject*& screen) const;
  void enter(BotView view, rt::SceneObject* screen);
  int64_t shownFor() const { return frame_ - visit_.since; }
  bool settled() const { return shownFor() >= kSettleFrames; }
  // True once `busy` has been false for `frames` frames in a row.
  bool quietFor(bool busy, int frames);

  // Taps (the press now, the release at the next frame). False when the
  // control cannot be tapped now.
  bool tap(rt::World& world, rt::SceneObject* control);
  bool tapEmptySpace(rt::World& world);

  void actOnAd(rt::World& world);
  void actOnHome(rt::World& world, UIManager& ui);
  void actOnPlay(rt::World& world, UIManager& ui);
  void actOnFail(rt::World& world, UIManager& ui);
  // The continue's video was asked and its outcome may still come.
  bool awaitsContinueVideo(UIManager& ui) const;
  void actOnClear(rt::World& world, UIManager& ui);
  void takeVideoOrDecline(rt::World& world, Screen offer);
  void actOnChest(rt::World& world, UIManager& ui);
  void actOnPrize(rt::World& world, UIManager& ui);
  void actOnShield(rt::World& world, UIManager& ui);
  void actOnStore(rt::World& world, UIManager& ui);
  void actOnWheel(rt::World& world, UIManager& ui);
  void actOnGift(rt::World& world, UIManager& ui);
  // The store has a coin ball to roll for and the coins to pay for it.
  bool storeOffersABall(rt::World& world) const;
  // Frames a jump's tap lands after the frame chosen for it (tapSpreadMs).
  int tapDelayFrames();

  AutoplayChoices choices_;
  AutoplayCounts counts_;
  JumpForecast forecast_;
  BotView view_ = BotView::Idle;
  Visit visit_;
  int64_t frame_ = 0;
  int64_t lastControlTap_ = -kTapSpacingFrames;
  std::optional<rt::Vec2> pendingRelease_;
  rt::Random tapDelays_;
  std::optional<int64_t> jumpDueAt_;  // the frame a chosen jump's late tap lands
  int lastHits_ = -1;         // the ball's passes when last seen in play
  int64_t waitingSince_ = 0;  // the frame of the last pass (or of entering play)
};

}  // namespace game
