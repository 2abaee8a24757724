// The real play scene, headless, on a temporary profile: frames at 60 Hz,
// real physics, scripted taps.
#pragma once

#include <string>

#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/flow/UIManager.h"
#include "game/level/Rotator.h"
#include "game/scene/play_scene.h"
#include "game/store/cameraFollow.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/game_world.h"

namespace game::test {

struct PlayWorld : GameWorld {
  explicit PlayWorld(int level = 1, uint64_t seed = 1) {
    if (level != 0) prefs().setInt(keys::kLevel, level);
    world->random().setSeed(seed);
    world->system<rt::EventSystem>();
    world->registerScene(1, "play", [](rt::World& w) { buildPlayScene(w); });
    world->loadSceneNow(1);
  }
  UIManager& ui() { return *world->findObjectOfType<UIManager>(); }
  cameraFollow& camera() { return *world->findObjectOfType<cameraFollow>(); }
  BallController* ball() { return world->findObjectOfType<BallController>(); }
  // Starts play with the stored ball, as the home screen's tap does.
  BallController& startPlay() {
    frames(1);
    camera().startGameFromHere();
    frames(40);  // the home screen's exit and the ball's first bounces
    return *ball();
  }
  void jump() { tapEmpty(*world); }
};

}  // namespace game::test
