/*
 * Stores the sphere's local centre and radius and calls shapeChanged() only when a value really
 * differs.
 */
#include "runtime/physics/SphereCollider.h"

#include "runtime/scene/SceneObject.h"

namespace rt {

void SphereCollider::setCenter(Vec3 center) {
  if (center == center_) return;
  center_ = center;
  shapeChanged();
}

void SphereCollider::setRadius(float radius) {
  radius = radius > 0 ? radius : 0;
  if (radius == radius_) return;
  radius_ = radius;
  shapeChanged();
}

float SphereCollider::effectiveRadius() const {
  Vec3 s = transform().lossyScale();
  // With radius 0.5 and scale (1, -3, 2) this gives 1.5.
  return radius_ * std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z)));
}

}  // namespace rt
