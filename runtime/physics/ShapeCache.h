// ShapeCache: Bullet shapes for mesh colliders, built once per mesh, mode
// (convex hull or compound of part hulls) and world scale, and shared by
// every collider using them. Internal to runtime/physics.
//
// Hulls keep the mesh's own points and get a thin collision margin (2 mm,
// not Bullet's default 4 cm), so the collision surface is where the mesh is
// drawn. Hulls are not shrunk to make up for the margin: neighbouring parts
// of a ring would then leave grooves at their seams that nudge a resting ball
// sideways.
//
// Each hull built from a proper 3D point set also carries its face planes
// (HullPlanes, through the shape's user pointer) for debris contacts.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "runtime/geometry/Mesh.h"

namespace rt {

// The outward face planes of one hull (unit normal in xyz, offset in w: the
// signed distance of a point p outside is n . p + w), for the cheap contact
// test of debris (DebrisHullAlgorithm). A hull's user pointer points at them.
// In a compound, a face lying on a face of another part (the seam between
// two sectors of a ring) is inside the solid: it is kept apart, since a
// contact must never push a piece out through it.
struct HullPlanes {
  std::vector<btVector4> planes;    // the faces on the shape's surface
  std::vector<btVector4> internal;  // faces against another part
  std::vector<btVector3> centres;   // per surface face, until the seams are found
};

struct MeshShape {
  std::unique_ptr<btCollisionShape> shape;  // a hull, or a compound of hulls
  std::vector<std::unique_ptr<btConvexHullShape>> parts;
  std::vector<std::unique_ptr<HullPlanes>> planes;  // one per hull that has faces
  btVector3 localMin, localMax;  // bounds of the scaled shape about the object's origin
  bool convex = false;
};

class ShapeCache {
 public:
  static constexpr float kHullMargin = 0.002f;

  // The shape of `mesh` at this scale, or nullptr for a mesh without points.
  // Shapes are kept while their mesh lives, so switching a collider between
  // convex and not convex never rebuilds hulls.
  std::shared_ptr<const MeshShape> get(const MeshPtr& mesh, bool convex, Vec3 scale);
  size_t size() const { return shapes_.size(); }

 private:
  using Key = std::tuple<uint64_t, bool, uint32_t, uint32_t, uint32_t>;
  struct Entry {
    std::weak_ptr<const Mesh> mesh;
    std::shared_ptr<const MeshShape> shape;
  };
  std::map<Key, Entry> shapes_;
};

}  // namespace rt
