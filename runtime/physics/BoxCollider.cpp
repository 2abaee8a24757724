/*
 * Stores edits to the box and announces only those that alter a value.
 */
#include "runtime/physics/BoxCollider.h"

namespace rt {

void BoxCollider::setCenter(Vec3 center) {
  if (center == center_) return;
  center_ = center;
  shapeChanged();
}

void BoxCollider::setSize(Vec3 size) {
  // A NaN side fails the comparison and becomes zero too.
  size = {size.x > 0 ? size.x : 0, size.y > 0 ? size.y : 0, size.z > 0 ? size.z : 0};
  if (size == size_) return;
  size_ = size;
  shapeChanged();
}

}  // namespace rt
