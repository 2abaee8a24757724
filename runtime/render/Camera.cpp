/*
 * Chooses the main camera and builds the view and projection matrices, which worldToScreenPoint()
 * applies to a single point.
 */
#include "runtime/render/Camera.h"

#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"

namespace rt {

Camera* Camera::main(World& world) {
  Camera* first = nullptr;
  for (Camera* c : world.findObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    if (c->object().compareTag("MainCamera")) return c;
    // The search goes on, since a tagged camera further along still wins.
    if (!first) first = c;
  }
  return first;
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // Undoes the camera's placement in reverse order: move first, then turn back.
  return Mat4::rotation(t.rotation().inverse()) * Mat4::translation(-t.position());
}

Mat4 Camera::projectionMatrix(float aspect) const {
  float n = nearClip > 1e-4f ? nearClip : 1e-4f;
  // Keeps the depth range from collapsing: near 0.3 with far 0.1 gives a far of 0.3003.
  float f = farClip > n * 1.001f ? farClip : n * 1.001f;
  return Mat4::perspective(fieldOfView, aspect > 1e-6f ? aspect : 1.0f, n, f);
}

Vec3 Camera::worldToScreenPoint(Vec3 world, const Screen& screen) const {
  float aspect = screen.height > 0 ? float(screen.width) / float(screen.height) : 1.0f;
  Vec3 view = viewMatrix().transformPoint(world);
  Mat4 p = projectionMatrix(aspect);
  // Perspective divide by the view depth (w = z for this projection).
  float w = view.z;
  // Avoids a division by zero while keeping the side of the camera.
  if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
  float ndcX = p.at(0, 0) * view.x / w;
  float ndcY = p.at(1, 1) * view.y / w;
  return {(ndcX * 0.5f + 0.5f) * float(screen.width), (ndcY * 0.5f + 0.5f) * float(screen.height),
          view.z};
}

}  // namespace rt
