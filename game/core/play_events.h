// The play events: what a subsystem tells a higher one, or asks of it,
// without including it. The game's folders stand in layers (core, services,
// sound, flow, ball, level, rewards, store, then the scene); a folder includes
// only its own and lower ones. Where a lower one must reach up (the level
// controller restarting the ball, the sound asking whether the player turned
// it off), it calls a hook of this table, and the scene's wiring
// (game/scene/play_wiring.cpp) fills the table in with the higher subsystem's
// operation. The hooks look their receiver up when they are called, as the
// code did before it was split, so they never hold a destroyed object.
//
// A World whose table was never wired (a test of one subsystem alone) reads as
// one where the higher subsystems are absent: events do nothing and queries
// give the answer noted beside them.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/scene/World.h"

namespace game {

struct PlayEvents : rt::WorldSystem {
  explicit PlayEvents(rt::World&) {}

  // ---- the player's switches (UIManager's class-wide values) ----
  std::function<bool()> soundOn;    // SoundManager; unwired: on
  std::function<bool()> vibrateOn;  // Vibration; unwired: off

  // ---- the ads' shared cooldown (AdTimeSpan) ----
  std::function<bool()> adCooldownOver;  // AdsCotroller; unwired (no cooldown): false
  std::function<void()> restartAdCooldown;

  // ---- a rewarded video's outcome (demoads) ----
  // The offers' request flags: a skipped or failed video clears them all, a
  // finished one runs the continuation of each that is set.
  std::function<void()> clearVideoRequests;
  std::function<void()> payVideoRequests;
  // A finished video pays what the screen showing at its end offers.
  std::function<void()> payShownScreen;

  // ---- the ball (BallController), for the level controller ----
  std::function<rt::SceneObject*()> activeBall;  // the scene's ball, if play began
  // The share of the level the active ball has climbed (0..100), if play began.
  std::function<std::optional<float>()> activeBallProgress;
  // The share of the level `ball` has climbed (0..100), if it is a ball.
  std::function<std::optional<float>(rt::SceneObject& ball)> ballProgress;
  // Brings a broken ball back to play (a continue).
  std::function<void(rt::SceneObject& ball)> reviveBall;

  // ---- the camera (cameraFollow), for the level controller and the ball ----
  std::function<rt::SceneObject*()> cameraTarget;  // the ball being played
  std::function<void(bool)> setCameraFollows;      // the camera follows the ball up
  std::function<void()> hideTapHint;               // the first play's hand
  std::function<void()> showLevelFlash;            // the level is complete
  std::function<void()> showLandingConfetti;       // the final landing
  std::function<void()> filmTheFinalFall;          // the end-of-level camera offset
  std::function<void()> setLevel;                  // the level's bands
  std::function<void()> enableLevel;               // the tower shows, play begins

  // ---- the wheel and the daily gift, for the level controller ----
  std::function<bool()> wheelSpinOffered;  // the wheel's video spin is lit; unwired: false
  std::function<void()> payWheelSpin;
  std::function<void()> openGift;

  // ---- the store, for the reward offers ----
  std::function<void()> openStoreAtVideoBalls;  // the pager, opened from home
  std::function<void()> offerVideoBall;         // the store's video ball button
};

// The World's table, or an empty one when none was wired.
const PlayEvents& playEvents(rt::World& world);

// Raises an event: calls the hook if it is wired.
template <class... P, class... A>
void raise(const std::function<void(P...)>& event, A&&... args) {
  if (event) event(std::forward<A>(args)...);
}

// Asks a query: its answer, or `otherwise` when it is not wired.
template <class R, class... P, class... A>
R ask(const std::function<R(P...)>& query, std::type_identity_t<R> otherwise, A&&... args) {
  return query ? query(std::forward<A>(args)...) : otherwise;
}

}  // namespace game
