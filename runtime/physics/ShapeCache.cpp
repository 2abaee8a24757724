#include "runtime/physics/ShapeCache.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cstring>

namespace rt {

namespace {

uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The hull of the scaled points: only its corners, with the thin margin.
std::unique_ptr<btConvexHullShape> makeHull(const std::vector<Vec3>& points, Vec3 scale) {
  std::vector<float> coords;
  coords.reserve(points.size() * 3);
  for (Vec3 p : points) coords.insert(coords.end(), {p.x * scale.x, p.y * scale.y, p.z * scale.z});
  auto hull = std::make_unique<btConvexHullShape>();
  btConvexHullComputer computer;
  if (points.size() >= 4 &&
      computer.compute(coords.data(), int(3 * sizeof(float)), int(points.size()), 0, 0) >= 0 &&
      computer.vertices.size() >= 4) {
    for (int i = 0; i < computer.vertices.size(); ++i) hull->addPoint(computer.vertices[i], false);
  } else {
    // Flat or degenerate: the points as they are.
    for (size_t i = 0; i < points.size(); ++i)
      hull->addPoint(btVector3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]), false);
  }
  hull->setMargin(ShapeCache::kHullMargin);
  hull->recalcLocalAabb();
  return hull;
}

}  // namespace

std::shared_ptr<const MeshShape> ShapeCache::get(const MeshPtr& meshPtr, bool convex, Vec3 scale) {
  if (!meshPtr || meshPtr->positions.empty()) return nullptr;
  const Mesh& mesh = *meshPtr;
  Key key{mesh.id, convex, bitsOf(scale.x), bitsOf(scale.y), bitsOf(scale.z)};
  if (auto it = shapes_.find(key); it != shapes_.end()) return it->second.shape;

  auto built = std::make_shared<MeshShape>();
  built->convex = convex;
  if (convex) {
    built->parts.push_back(makeHull(mesh.positions, scale));
  } else if (mesh.convexParts.empty()) {
    built->parts.push_back(makeHull(mesh.positions, scale));
  } else {
    for (const auto& part : mesh.convexParts)
      if (!part.empty()) built->parts.push_back(makeHull(part, scale));
    if (built->parts.empty()) built->parts.push_back(makeHull(mesh.positions, scale));
  }
  if (convex) {
    // The hull itself is the shape.
    built->shape = std::move(built->parts.front());
    built->parts.clear();
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, int(built->parts.size()));
    btTransform identity = btTransform::getIdentity();
    for (auto& part : built->parts) compound->addChildShape(identity, part.get());
    built->shape = std::move(compound);
  }
  built->shape->getAabb(btTransform::getIdentity(), built->localMin, built->localMax);

  // Forget the shapes of meshes that are gone before adding one. A collider
  // still using such a shape keeps it alive through its own reference.
  std::erase_if(shapes_, [](const auto& entry) { return entry.second.mesh.expired(); });
  shapes_[key] = Entry{meshPtr, built};
  return built;
}

}  // namespace rt
