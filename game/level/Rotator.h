// Rotator: turns a ring about the tower's axis at a speed and direction drawn
// from the level band, once the ball has come near, and re-arms the ring's
// platform as a trigger for the end-of-level fall.
#pragma once

#include "runtime/scene/World.h"

namespace game {

class UIManager;

class Rotator : public rt::Behaviour {
 public:
  static constexpr float kWakeDistance = 2.18f;

  rt::Ref<rt::SceneObject> Ball;  // the ball's body, found at run time
  float rotateSpeed = 1.0f;       // degrees per frame; the sign is the direction
  rt::Ref<UIManager> uiIns;
  bool abc = false;               // latched when the ball first comes near

  void start() override;
  void update() override;
};

}  // namespace game
