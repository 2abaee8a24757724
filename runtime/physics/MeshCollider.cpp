/*
 * Stores the mesh and convex flag, calling shapeChanged only when a value really differs.
 */
#include "runtime/physics/MeshCollider.h"

namespace rt {

void MeshCollider::setMesh(MeshPtr mesh) {
  if (mesh == mesh_) return;
  mesh_ = std::move(mesh);
  shapeChanged();
}

void MeshCollider::setConvex(bool convex) {
  if (convex == convex_) return;
  convex_ = convex;
  shapeChanged();
}

}  // namespace rt
