// Camera: where the 3D scene is seen from. It looks along its own +z axis
// with y up (left-handed, like the rest of the runtime); its object's scale
// is ignored.
//
// The main camera is the first active, enabled Camera tagged "MainCamera" (in
// creation order), else the first active, enabled one; with none the scene
// shows only the background of nothing (a clear) and the interface.
#pragma once

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Input.h"

namespace rt {

class World;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  // The background behind the scene: a vertical gradient, light at the top in
  // the game's themes. Equal colours give a plain clear.
  Color backgroundTop = Color::rgb(0x9fd3ff);
  Color backgroundBottom = Color::rgb(0x3f6fd8);

  static Camera* main(World& world);

  // World to camera space (no scale), and camera space to clip space.
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  Mat4 viewProjection(float aspect) const { return projectionMatrix(aspect) * viewMatrix(); }

  // Window pixels (origin bottom left) of a world point; z is the distance in
  // front of the camera (negative behind it).
  Vec3 worldToScreenPoint(Vec3 world, const Screen& screen) const;
};

}  // namespace rt
