/*
 * Turns the object by speed each frame without using delta time, so the visible rate rises with
 * the frame rate.
 */
#include "game/level/ObjRotate.h"

namespace game {

void ObjRotate::update() {
  rt::Vec3 axis;
  switch (rotateDir) {
    case rotateTo::right: axis = {1, 0, 0}; break;
    case rotateTo::left: axis = {-1, 0, 0}; break;
    case rotateTo::up: axis = {0, 1, 0}; break;
    case rotateTo::down: axis = {0, -1, 0}; break;
    case rotateTo::zRotate: axis = {0, 0, 1}; break;
    // A value outside the enum leaves the object still.
    default: return;
  }
  transform().rotate(axis, speed);
}

}  // namespace game
