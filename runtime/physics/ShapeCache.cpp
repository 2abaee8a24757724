#include "runtime/physics/ShapeCache.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <cstring>

namespace rt {

namespace {

uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The outward planes of the computed hull's faces (Newell's normal of each
// face loop, turned away from the hull's centre).
std::unique_ptr<HullPlanes> facePlanes(const btConvexHullComputer& hull) {
  auto out = std::make_unique<HullPlanes>();
  btVector3 centre(0, 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i) centre += hull.vertices[i];
  centre /= btScalar(hull.vertices.size());
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* e = first;
    btVector3 normal(0, 0, 0), middle(0, 0, 0);
    int corners = 0;
    do {
      const btVector3& a = hull.vertices[e->getSourceVertex()];
      const btVector3& b = hull.vertices[e->getTargetVertex()];
      normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                          (a.x() - b.x()) * (a.y() + b.y()));
      middle += a;
      ++corners;
      e = e->getNextEdgeOfFace();
    } while (e != first && corners < 1024);
    const btScalar length = normal.length();
    if (!(length > btScalar(1e-12))) continue;  // a sliver: its neighbours bound the hull
    normal /= length;
    middle /= btScalar(corners);
    if (normal.dot(centre - middle) > 0) normal = -normal;
    out->planes.emplace_back(normal.x(), normal.y(), normal.z(), -normal.dot(middle));
    out->centres.push_back(middle);
  }
  if (out->planes.size() < 4) return nullptr;  // not a closed solid
  return out;
}

// The hull of the scaled points: only its corners, with the thin margin.
// `planes` receives its face planes when it is a proper solid.
std::unique_ptr<btConvexHullShape> makeHull(const std::vector<Vec3>& points, Vec3 scale,
                                            std::vector<std::unique_ptr<HullPlanes>>& planes) {
  std::vector<float> coords;
  coords.reserve(points.size() * 3);
  for (Vec3 p : points) coords.insert(coords.end(), {p.x * scale.x, p.y * scale.y, p.z * scale.z});
  auto hull = std::make_unique<btConvexHullShape>();
  btConvexHullComputer computer;
  if (points.size() >= 4 &&
      computer.compute(coords.data(), int(3 * sizeof(float)), int(points.size()), 0, 0) >= 0 &&
      computer.vertices.size() >= 4) {
    for (int i = 0; i < computer.vertices.size(); ++i) hull->addPoint(computer.vertices[i], false);
    if (auto faces = facePlanes(computer)) {
      hull->setUserPointer(faces.get());
      planes.push_back(std::move(faces));
    }
  } else {
    // Flat or degenerate: the points as they are.
    for (size_t i = 0; i < points.size(); ++i)
      hull->addPoint(btVector3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]), false);
  }
  hull->setMargin(ShapeCache::kHullMargin);
  hull->recalcLocalAabb();
  return hull;
}

// Moves the faces where two parts meet (the same plane facing the other way,
// the same middle) to the parts' internal lists.
void markSeams(std::vector<std::unique_ptr<HullPlanes>>& parts) {
  constexpr btScalar kSame = 1e-3f;  // metres, and cosines off -1
  std::vector<std::vector<bool>> seam(parts.size());
  for (size_t a = 0; a < parts.size(); ++a) seam[a].assign(parts[a]->planes.size(), false);
  for (size_t a = 0; a < parts.size(); ++a)
    for (size_t b = a + 1; b < parts.size(); ++b)
      for (size_t i = 0; i < parts[a]->planes.size(); ++i)
        for (size_t j = 0; j < parts[b]->planes.size(); ++j) {
          const btVector4& p = parts[a]->planes[i];
          const btVector4& q = parts[b]->planes[j];
          const btScalar facing = p.x() * q.x() + p.y() * q.y() + p.z() * q.z();
          if (facing > -1 + kSame || std::fabs(p.w() + q.w()) > kSame) continue;
          if ((parts[a]->centres[i] - parts[b]->centres[j]).length() > kSame) continue;
          seam[a][i] = seam[b][j] = true;
        }
  for (size_t a = 0; a < parts.size(); ++a) {
    HullPlanes& h = *parts[a];
    std::vector<btVector4> surface;
    for (size_t i = 0; i < h.planes.size(); ++i)
      (seam[a][i] ? h.internal : surface).push_back(h.planes[i]);
    h.planes = std::move(surface);
    h.centres.clear();
  }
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
    built->parts.push_back(makeHull(mesh.positions, scale, built->planes));
  } else if (mesh.convexParts.empty()) {
    built->parts.push_back(makeHull(mesh.positions, scale, built->planes));
  } else {
    for (const auto& part : mesh.convexParts)
      if (!part.empty()) built->parts.push_back(makeHull(part, scale, built->planes));
    if (built->parts.empty()) built->parts.push_back(makeHull(mesh.positions, scale, built->planes));
  }
  if (convex) {
    for (auto& faces : built->planes) faces->centres.clear();
    // The hull itself is the shape.
    built->shape = std::move(built->parts.front());
    built->parts.clear();
  } else {
    markSeams(built->planes);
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
