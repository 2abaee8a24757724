#include "game/scene/content_meshes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/geometry/shapes.h"

namespace game {

namespace {

using rt::Vec2;
using rt::Vec3;

// Appends vertices and triangles; each triangle is oriented from the outward
// direction it is given (the runtime's winding: the cross product of the
// first two edges points inward).
class Builder {
 public:
  explicit Builder(const char* name) : mesh_(std::make_shared<rt::Mesh>()) { mesh_->name = name; }

  // Returns the index of the new vertex, which stays valid because vertices are only ever
  // appended. Corners are not shared between faces, so each can keep its own normal.
  uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv = {}) {
    mesh_->positions.push_back(p);
    mesh_->normals.push_back(n.normalized());
    mesh_->uvs.push_back(uv);
    return uint32_t(mesh_->positions.size() - 1);
  }

  // The three vertices must already be in the mesh. `outward` only needs to lie on the right side
  // of the face; its length does not matter.
  void triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const auto& p = mesh_->positions;
    Vec3 n = Vec3::cross(p[b] - p[a], p[c] - p[a]);
    // Slivers with almost no area have no usable direction and are dropped, though their vertices
    // stay. The sphere wedge relies on this at its poles, where quads collapse to triangles.
    if (n.lengthSquared() < 1e-16f) return;
    if (Vec3::dot(n, outward) > 0) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
  }

  // A flat-shaded face: its own three vertices with the face normal.
  void flatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 centre) {
    Vec3 n = Vec3::cross(b - a, c - a).normalized();
    Vec3 mid = (a + b + c) / 3.0f;
    // The sign test assumes a convex solid with `centre` inside it; the corners may then come in
    // either order.
    if (Vec3::dot(n, mid - centre) < 0) n = -n;
    triangle(vertex(a, n), vertex(b, n), vertex(c, n), n);
  }

  rt::Mesh& mesh() { return *mesh_; }
  // Returns the same mesh that mesh() exposes, not a copy, so later edits through mesh() would
  // show in it.
  rt::MeshPtr finish() { return mesh_; }

 private:
  std::shared_ptr<rt::Mesh> mesh_;
};

// An orthonormal pair perpendicular to `axis`.
void basisAround(Vec3 axis, Vec3& u, Vec3& v) {
  // Crossing with a nearly parallel helper would give almost zero, so an axis close to y takes x
  // instead. `axis` is expected to have unit length.
  Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  u = Vec3::cross(helper, axis).normalized();
  v = Vec3::cross(axis, u).normalized();
}

// Adds a cone standing on `base` along `axis` to the builder; returns its points.
// `withBase` false leaves out the base, where it is hidden inside what the
// cone stands on.
std::vector<Vec3> addCone(Builder& b, Vec3 base, Vec3 axis, float radius, float height,
                          int segments, bool withBase) {
  Vec3 u, v;
  basisAround(axis, u, v);
  Vec3 tip = base + axis * height;
  std::vector<Vec3> points{tip};
  float slope = radius / height;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * rt::kPi * float(i) / float(segments);
    float a1 = 2 * rt::kPi * float(i + 1) / float(segments);
    Vec3 d0 = u * std::cos(a0) + v * std::sin(a0);
    Vec3 d1 = u * std::cos(a1) + v * std::sin(a1);
    Vec3 p0 = base + d0 * radius, p1 = base + d1 * radius;
    points.push_back(p0);
    // Side: smooth around, leaning toward the tip.
    Vec3 n0 = d0 + axis * slope, n1 = d1 + axis * slope;
    Vec3 nt = (d0 + d1) * 0.5f + axis * slope;
    b.triangle(b.vertex(p0, n0), b.vertex(p1, n1), b.vertex(tip, nt), nt);
    if (withBase) b.triangle(b.vertex(base, -axis), b.vertex(p0, -axis), b.vertex(p1, -axis), -axis);
  }
  return points;
}

}  // namespace

rt::MeshPtr makeSpikedRoller(float length, float coreRadius, float tipRadius, int rows,
                             int perRow) {
  // The core: a cylinder turned from y onto x.
  rt::Mat4 alongX = rt::Mat4::rotation(rt::Quat::euler(0, 0, 90));
  rt::MeshPtr core =
      mergeMeshes("rollerCore", {{rt::makeCylinder(coreRadius, length, 20), alongX}});
  Builder b("spikedRoller");
  rt::Mesh& m = b.mesh();
  m.positions = core->positions;
  m.normals = core->normals;
  m.uvs = core->uvs;
  // Only the core's side is drawn: its end caps lie under the end spikes'
  // cones, which cover them from every side. (A software rasteriser pays
  // for every triangle it is sent, hidden or not.)
  for (size_t t = 0; t + 2 < core->indices.size(); t += 3) {
    const uint32_t* tri = &core->indices[t];
    const bool cap = std::fabs(core->normals[tri[0]].x) > 0.99f &&
                     std::fabs(core->normals[tri[1]].x) > 0.99f &&
                     std::fabs(core->normals[tri[2]].x) > 0.99f;
    if (!cap) m.indices.insert(m.indices.end(), tri, tri + 3);
  }
  std::vector<Vec3> hull = core->positions;
  float spikeBase = coreRadius * 0.8f, spikeRadius = coreRadius * 0.7f;
  rows = std::max(1, rows);
  for (int row = 0; row < rows; ++row) {
    float x = -length * 0.5f + length * (float(row) + 0.5f) / float(rows);
    float twist = (row % 2) * rt::kPi / float(perRow);  // rows alternate, like a real roller
    for (int k = 0; k < perRow; ++k) {
      float a = twist + 2 * rt::kPi * float(k) / float(perRow);
      Vec3 d{0, std::cos(a), std::sin(a)};
      // The base stands inside the core, out of sight.
      auto pts = addCone(b, Vec3{x, 0, 0} + d * spikeBase, d, spikeRadius, tipRadius - spikeBase,
                         8, false);
      hull.push_back(pts.front());
    }
  }
  // End caps: a spike pointing out of each end.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 d{side, 0, 0};
    auto pts = addCone(b, d * (length * 0.5f), d, coreRadius, tipRadius - coreRadius, 10, false);
    hull.push_back(pts.front());
  }
  m.convexParts.push_back(std::move(hull));
  return b.finish();
}

rt::MeshPtr makeGem(float radius) {
  Builder b("gem");
  const Vec3 tips[6] = {{radius, 0, 0},  {-radius, 0, 0}, {0, radius, 0},
                        {0, -radius, 0}, {0, 0, radius},  {0, 0, -radius}};
  // Picking one tip from each axis pair gives the 2 x 2 x 2 = 8 faces; the origin serves as the
  // centre.
  for (int sx : {0, 1})
    for (int sy : {2, 3})
      for (int sz : {4, 5}) b.flatTriangle(tips[sx], tips[sy], tips[sz], {});
  b.mesh().convexParts.push_back(std::vector<Vec3>(std::begin(tips), std::end(tips)));
  return b.finish();
}

rt::MeshPtr makeShard(float size, float skew) {
  Builder b("shard");
  // A flat, pointed tetrahedron: a long triangle with a low ridge.
  Vec3 p[4] = {{-0.5f * size, 0, -0.3f * size},
               {0.5f * size, 0, -0.25f * size},
               {skew * size, 0, 0.6f * size},
               {0.1f * size, 0.28f * size, 0}};
  // The mean of the corners lies inside the tetrahedron, as flatTriangle needs. Size 1 and skew
  // 0.1 give (0.05, 0.07, 0.0125).
  Vec3 centre = (p[0] + p[1] + p[2] + p[3]) / 4.0f;
  b.flatTriangle(p[0], p[1], p[2], centre);
  b.flatTriangle(p[0], p[1], p[3], centre);
  b.flatTriangle(p[1], p[2], p[3], centre);
  b.flatTriangle(p[2], p[0], p[3], centre);
  // Centre the splinter on its own origin so it spins about its middle.
  for (Vec3& q : b.mesh().positions) q -= centre;
  // Taken after the shift so hull and drawn mesh agree. Each corner appears three times, once per
  // face that uses it.
  b.mesh().convexParts.push_back(b.mesh().positions);
  return b.finish();
}

// The wedge opens around +z. Its single hull fits only up to 180 degrees, as a wider wedge is no
// longer convex.
rt::MeshPtr makeSphereWedge(float radius, float degrees, int rings) {
  Builder b("sphereWedge");
  // With one ring every row would lie on a pole and all triangles would collapse.
  rings = std::max(2, rings);
  const int cols = 4;
  float half = degrees * 0.5f * rt::kDegToRad;
  // Unit direction for a grid point: i runs from the +y pole to the -y pole, j across the wedge.
  // At 90 degrees the columns stand at -45, -22.5, 0, 22.5 and 45.
  auto at = [&](int i, int j) {
    float theta = rt::kPi * float(i) / float(rings);
    float phi = -half + 2 * half * float(j) / float(cols);
    return Vec3{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
  };
  // The curved skin.
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < cols; ++j) {
      Vec3 n00 = at(i, j), n01 = at(i, j + 1), n10 = at(i + 1, j), n11 = at(i + 1, j + 1);
      Vec3 out = (n00 + n01 + n10 + n11).normalized();
      uint32_t a = b.vertex(n00 * radius, n00), c = b.vertex(n01 * radius, n01);
      uint32_t d = b.vertex(n11 * radius, n11), e = b.vertex(n10 * radius, n10);
      b.triangle(a, c, d, out);
      b.triangle(a, d, e, out);
    }
  // The two flat cut faces, each a fan from the axis.
  for (float phi : {-half, half}) {
    // Points away from the wedge's middle on either side: for 90 degrees the normals are about
    // (0.71, 0, -0.71) and (-0.71, 0, -0.71).
    Vec3 n{std::cos(phi) * (phi < 0 ? -1.0f : 1.0f), 0, -std::sin(phi) * (phi < 0 ? -1.0f : 1.0f)};
    for (int i = 0; i < rings; ++i) {
      float t0 = rt::kPi * float(i) / float(rings), t1 = rt::kPi * float(i + 1) / float(rings);
      Vec3 p0{std::sin(t0) * std::sin(phi), std::cos(t0), std::sin(t0) * std::cos(phi)};
      Vec3 p1{std::sin(t1) * std::sin(phi), std::cos(t1), std::sin(t1) * std::cos(phi)};
      Vec3 axis0{0, std::cos(t0), 0}, axis1{0, std::cos(t1), 0};
      uint32_t a = b.vertex(axis0 * radius, n), c = b.vertex(p0 * radius, n);
      uint32_t d = b.vertex(p1 * radius, n), e = b.vertex(axis1 * radius, n);
      b.triangle(a, c, d, n);
      b.triangle(a, d, e, n);
    }
  }
  // Centre the wedge on its own middle.
  Vec3 centre{0, 0, radius * 0.45f};
  for (Vec3& q : b.mesh().positions) q -= centre;
  b.mesh().convexParts.push_back(b.mesh().positions);
  return b.finish();
}

// Each part needs a non-null mesh, a normal for every position and an invertible transform. An
// empty list gives an empty mesh.
rt::MeshPtr mergeMeshes(const char* name, const std::vector<PlacedMesh>& parts) {
  Builder b(name);
  rt::Mesh& out = b.mesh();
  for (const PlacedMesh& part : parts) {
    const rt::Mesh& m = *part.mesh;
    uint32_t offset = uint32_t(out.positions.size());
    size_t firstIndex = out.indices.size();
    // Normals go through the inverse transpose so scaled parts stay lit right.
    rt::Mat4 inv = part.transform.inverse();
    for (size_t i = 0; i < m.positions.size(); ++i) {
      Vec3 n = m.normals[i];
      // Reading at() with row and column exchanged does the transposing. Stretching x by 2 turns
      // (0.71, 0.71, 0) into (0.35, 0.71, 0) before normalizing.
      Vec3 nt{inv.at(0, 0) * n.x + inv.at(1, 0) * n.y + inv.at(2, 0) * n.z,
              inv.at(0, 1) * n.x + inv.at(1, 1) * n.y + inv.at(2, 1) * n.z,
              inv.at(0, 2) * n.x + inv.at(1, 2) * n.y + inv.at(2, 2) * n.z};
      out.positions.push_back(part.transform.transformPoint(m.positions[i]));
      out.normals.push_back(nt.normalized());
      out.uvs.push_back(i < m.uvs.size() ? m.uvs[i] : Vec2{});
    }
    for (uint32_t idx : m.indices) out.indices.push_back(idx + offset);
    // A mirroring placement flips the winding; put it back.
    rt::Vec3 c0{part.transform.at(0, 0), part.transform.at(1, 0), part.transform.at(2, 0)};
    rt::Vec3 c1{part.transform.at(0, 1), part.transform.at(1, 1), part.transform.at(2, 1)};
    rt::Vec3 c2{part.transform.at(0, 2), part.transform.at(1, 2), part.transform.at(2, 2)};
    // A negative determinant means a mirror, such as scale (-1, 1, 1). Starting at firstIndex
    // leaves the earlier parts' triangles alone.
    if (Vec3::dot(Vec3::cross(c0, c1), c2) < 0)
      for (size_t t = firstIndex; t + 2 < out.indices.size(); t += 3)
        std::swap(out.indices[t + 1], out.indices[t + 2]);
    // Without pieces of its own, a part is treated as one convex solid spanned by all its
    // vertices.
    if (m.convexParts.empty()) {
      std::vector<Vec3> all;
      for (Vec3 p : m.positions) all.push_back(part.transform.transformPoint(p));
      out.convexParts.push_back(std::move(all));
    } else {
      for (const auto& piece : m.convexParts) {
        std::vector<Vec3> moved;
        moved.reserve(piece.size());
        for (Vec3 p : piece) moved.push_back(part.transform.transformPoint(p));
        out.convexParts.push_back(std::move(moved));
      }
    }
  }
  return b.finish();
}

}  // namespace game
