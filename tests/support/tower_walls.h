// Closing a ring over the ball: one of its walls turned over the ball's line
// and the ring stopped there, so a jump from under it meets the wall.
#pragma once

#include <cmath>

#include "game/level/Rotator.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/World.h"

namespace game::test {

// False when the ring has no wall left to turn there.
inline bool putAWallOverTheBall(rt::SceneObject& ring) {
  rt::SceneObject* wall = nullptr;
  for (size_t i = 0; i < ring.childCount() && !wall; ++i)
    if (ring.child(i)->compareTag("outer") && !ring.child(i)->isBeingDestroyed())
      wall = ring.child(i);
  auto* mesh = wall ? wall->getComponent<rt::MeshRenderer>() : nullptr;
  auto* turn = ring.getComponent<Rotator>();
  if (!mesh || !mesh->mesh || !turn) return false;
  rt::Vec3 c{};
  for (rt::Vec3 v : mesh->mesh->positions) c += v;
  float wallAngle = std::atan2(c.x, c.z) * rt::kRadToDeg;  // from +z toward +x
  turn->rotateSpeed = 0;
  // Local angle a shows at world angle a + yaw; the ball's line is at 180.
  ring.transform().setLocalEulerAngles({0, 180.0f - wallAngle, 0});
  return true;
}

}  // namespace game::test
