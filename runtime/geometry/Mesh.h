// Mesh: triangle geometry shared by the renderer and the physics layer.
// Built once (procedurally) and shared by pointer; never changed after use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/math/math.h"

namespace rt {

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;     // one per position
  std::vector<Vec2> uvs;         // optional, one per position
  // Triangles, counter-clockwise as seen from outside on screen. Our frame is
  // left-handed, so for a triangle (a, b, c) the usual cross(b - a, c - a)
  // points into the shape, against its outward normal.
  std::vector<uint32_t> indices;
  // Convex pieces whose union is the shape (point clouds; each one is taken
  // as its convex hull). A non-convex collider is built from these; when
  // empty, the whole point set counts as one piece.
  std::vector<std::vector<Vec3>> convexParts;

  // A process-wide id, unique per mesh, for caches (GPU buffers, hulls).
  uint64_t id = nextId();

  Vec3 boundsMin() const;
  Vec3 boundsMax() const;

  static uint64_t nextId();
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace rt
