// AnimationScript: rotates, floats and pulses a decoration.
#pragma once

#include "runtime/scene/World.h"

namespace game {

class AnimationScript : public rt::Behaviour {
 public:
  bool isAnimated = true;
  bool isRotating = false;
  bool isFloating = false;
  bool isScaling = false;
  rt::Vec3 rotationAngle{0, 1, 0};
  float rotationSpeed = 30.0f;  // degrees per second, times rotationAngle
  float floatSpeed = 0.002f;    // along local z per frame
  bool goingUp = true;
  float floatRate = 1.0f;
  float floatTimer = 0;
  rt::Vec3 startScale{1, 1, 1};
  rt::Vec3 endScale{1.1f, 1.1f, 1.1f};
  bool scalingUp = true;
  float scaleSpeed = 2.0f;
  float scaleRate = 0.5f;
  float scaleTimer = 0;

  void update() override;
};

}  // namespace game
