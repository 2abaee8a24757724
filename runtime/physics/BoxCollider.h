// BoxCollider: an object-aligned box of full `size` at `center` (object-local),
// scaled by the object's world scale. A cheap stand-in shape for debris.
#pragma once

#include "runtime/physics/Collider.h"

namespace rt {

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}

  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);
  Vec3 size() const { return size_; }
  // Negative sides count as zero.
  void setSize(Vec3 size);

 private:
  Vec3 center_{};
  Vec3 size_{1, 1, 1};
};

}  // namespace rt
