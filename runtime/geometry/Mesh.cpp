/*
 * Numbers meshes from an atomic counter that starts at 1, and finds bounds by scanning every
 * position on each call; a mesh without positions gives Vec3{}.
 */
#include "runtime/geometry/Mesh.h"

#include <algorithm>
#include <atomic>

namespace rt {

uint64_t Mesh::nextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

Vec3 Mesh::boundsMin() const {
  Vec3 m{1e30f, 1e30f, 1e30f};
  for (Vec3 p : positions) m = {std::min(m.x, p.x), std::min(m.y, p.y), std::min(m.z, p.z)};
  return positions.empty() ? Vec3{} : m;
}

Vec3 Mesh::boundsMax() const {
  Vec3 m{-1e30f, -1e30f, -1e30f};
  for (Vec3 p : positions) m = {std::max(m.x, p.x), std::max(m.y, p.y), std::max(m.z, p.z)};
  return positions.empty() ? Vec3{} : m;
}

}  // namespace rt
