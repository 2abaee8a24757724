// SphereCollider: a sphere at `center` (object-local) of `radius`.
//
// The effective radius is radius times the largest axis of the object's world
// scale; the centre is placed by the full world transform. A dynamic sphere
// turns about its centre.
#pragma once

#include "runtime/physics/Collider.h"

namespace rt {

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}

  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);
  float radius() const { return radius_; }
  // Negative radii count as zero.
  void setRadius(float radius);

  // radius() times the largest absolute axis of the world scale, now.
  float effectiveRadius() const;

 private:
  Vec3 center_{};
  float radius_ = 0.5f;
};

}  // namespace rt
