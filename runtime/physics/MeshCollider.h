// MeshCollider: a collider shaped by a Mesh, scaled by the object's world scale.
//
// Convex: the convex hull of all the mesh's points. Not convex: the union of
// the hulls of the mesh's convexParts (the whole point set when it has none),
// so an annulus made of sector pieces keeps its hole. Both can change at run
// time (a ring's platform turns from a convex trigger into a solid ring);
// hulls are built once per mesh and scale and shared. Without a mesh the
// collider takes no part in physics.
#pragma once

#include "runtime/geometry/Mesh.h"
#include "runtime/physics/Collider.h"

namespace rt {

class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}

  const MeshPtr& mesh() const { return mesh_; }
  void setMesh(MeshPtr mesh);
  bool convex() const { return convex_; }
  void setConvex(bool convex);

 private:
  MeshPtr mesh_;
  bool convex_ = false;
};

}  // namespace rt
