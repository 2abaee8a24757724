// ObjRotate: spins a decoration at a constant rate about one local axis.
#pragma once

#include "runtime/scene/World.h"

namespace game {

enum class rotateTo { right = 0, left = 1, up = 2, down = 3, zRotate = 4 };

class ObjRotate : public rt::Behaviour {
 public:
  rotateTo rotateDir = rotateTo::up;
  float speed = 10.0f;  // degrees per frame
  void update() override;
};

}  // namespace game
