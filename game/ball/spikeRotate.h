// spikeRotate: spins a spike hazard (its root about y, its blades about x),
// removes it when it is no longer needed, and decides what a touch does to
// the ball: a protected ball loses its aura, an unprotected one breaks.
#pragma once

#include "runtime/scene/World.h"

namespace game {

class spikeRotate : public rt::Behaviour {
 public:
  bool isParent = false;
  float rotateSpeed = 5.0f;  // degrees per frame
  rt::Ref<rt::SceneObject> nearByObj;  // the ring the spike was placed on

  void update() override;
  void onTriggerEnter(rt::Collider& other) override;
  rt::StepRoutine disableWait();
};

}  // namespace game
