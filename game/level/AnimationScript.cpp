#include "game/level/AnimationScript.h"

namespace game {

void AnimationScript::update() {
  if (!isAnimated) return;
  float dt = world().time().deltaTime;
  if (isRotating) transform().rotateEuler(rotationAngle * (rotationSpeed * dt));
  if (isFloating) {
    floatTimer += dt;
    transform().translate({0, 0, floatSpeed});
    if (floatTimer >= floatRate) {
      // The sign flips every second phase: +, -, -, +, +, ... so the object
      // swings around its start with a period of four phases.
      floatTimer = 0;
      if (goingUp) {
        goingUp = false;
        floatSpeed = -floatSpeed;
      } else {
        goingUp = true;
      }
    }
  }
  if (isScaling) {
    scaleTimer += dt;
    rt::Vec3 goal = scalingUp ? endScale : startScale;
    transform().setLocalScale(rt::Vec3::lerp(transform().localScale(), goal, rt::clamp01(scaleSpeed * dt)));
    if (scaleTimer >= scaleRate) {
      scaleTimer = 0;
      scalingUp = !scalingUp;
    }
  }
}

}  // namespace game
