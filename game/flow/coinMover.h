// coinMover: a coin that bursts out, flies to the coin counter, and adds its
// value to the stored coins when it is destroyed (on arrival, or when the
// scene unloads first: a coin in flight is always paid).
#pragma once

#include "runtime/scene/World.h"

namespace game {

class coinMover : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> target;  // "coinDisplay", looked up at the first frame
  float moveSpeed = 40;             // each frame it moves at most 1.5 x this
  int increaseValues = 5;
  float forceValue = 25000;
  float rbWait = 0.4f;

  void start() override;
  void update() override;
  void onDestroy() override;
  void rbDisableWait();
};

}  // namespace game
