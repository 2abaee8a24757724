/*
 * Builds box, sphere, cylinder and ring-sector meshes from their dimensions. Each maker checks its
 * arguments, adds vertices to a MeshBuilder, joins them by index, records the convex pieces and
 * returns the mesh. The builder settles the winding, so a maker has to supply only a rough outward
 * direction and list quad corners in order round the edge. Positions are repeated where faces meet
 * at a hard edge, because each vertex carries a single normal.
 */
#include "runtime/geometry/shapes.h"

#include <stdexcept>
#include <string>

namespace rt {

namespace {

// Appends vertices and triangles; orients each triangle from the outward
// direction it is given, so callers list corners in any order.
class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name) : mesh_(std::make_shared<Mesh>()) {
    mesh_->name = std::move(name);
  }

  uint32_t vertex(Vec3 position, Vec3 normal, Vec2 uv) {
    mesh_->positions.push_back(position);
    mesh_->normals.push_back(normal);
    mesh_->uvs.push_back(uv);
    return uint32_t(mesh_->positions.size() - 1);
  }

  // Skips triangles without area (the centre of a pie slice, a sphere's poles).
  void triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const auto& p = mesh_->positions;
    Vec3 n = Vec3::cross(p[b] - p[a], p[c] - p[a]);
    // The cross product's length is twice the area, so this drops areas below about 5e-8. The
    // limit is absolute and does not scale with the shape.
    if (n.lengthSquared() < 1e-14f) return;
    // Counter-clockwise on screen in a left-handed frame: the cross product
    // points inward.
    if (Vec3::dot(n, outward) > 0) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
  }

  // A quad whose corners go round its edge (a-b-c-d).
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
    // Splits along a-c. If two neighbouring corners coincide, one half has no area and is skipped
    // while the other still fills the face.
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
  }

  void convexPart(std::vector<Vec3> points) { mesh_->convexParts.push_back(std::move(points)); }
  // Copies the positions as they are now, so call it after the last vertex.
  void allPointsAsOnePart() { mesh_->convexParts.push_back(mesh_->positions); }

  uint32_t vertexCount() const { return uint32_t(mesh_->positions.size()); }
  // The builder still shares this mesh, so add nothing after handing it out.
  MeshPtr finish() { return mesh_; }

 private:
  std::shared_ptr<Mesh> mesh_;
};

// Comparisons with NaN are false, so a NaN size or angle is rejected as well.
void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

// The point at `degrees` about +y (from +z toward +x) and distance r.
Vec3 onCircle(float degrees, float r, float y) {
  // 0 degrees gives (0, y, r) and 90 degrees gives (r, y, 0).
  float a = degrees * kDegToRad;
  return {r * std::sin(a), y, r * std::cos(a)};
}

}  // namespace

MeshPtr makeBox(Vec3 size) {
  require(size.x > 0 && size.y > 0 && size.z > 0, "makeBox: every side of size must be > 0");
  MeshBuilder b("box");
  Vec3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    Vec3 n = f[0], u = f[1], v = f[2];
    // Scaling by h leaves the half extent along one axis. For size (2, 4, 6) the +y face has c =
    // (0, 2, 0), du = (1, 0, 0) and dv = (0, 0, 3).
    Vec3 c = Vec3::scale(n, h);
    Vec3 du = Vec3::scale(u, h), dv = Vec3::scale(v, h);
    uint32_t i0 = b.vertex(c - du - dv, n, {0, 0});
    uint32_t i1 = b.vertex(c + du - dv, n, {1, 0});
    uint32_t i2 = b.vertex(c + du + dv, n, {1, 1});
    uint32_t i3 = b.vertex(c - du + dv, n, {0, 1});
    b.quad(i0, i1, i2, i3, n);
  }
  std::vector<Vec3> corners;
  // The three low bits of i choose the signs of x, y and z: i = 5 gives (+x, -y, +z).
  for (int i = 0; i < 8; ++i)
    corners.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
  b.convexPart(std::move(corners));
  return b.finish();
}

MeshPtr makeSphere(float radius, int segments, int rings) {
  require(radius > 0, "makeSphere: radius must be > 0");
  require(segments >= 3, "makeSphere: segments must be at least 3");
  require(rings >= 2, "makeSphere: rings must be at least 2");
  MeshBuilder b("sphere");
  const int row = segments + 1;  // the seam is doubled for the uvs
  for (int i = 0; i <= rings; ++i) {
    // theta runs from 0 at the +y pole to pi at the -y pole, so row 0 is the top.
    float theta = kPi * float(i) / float(rings);
    for (int j = 0; j <= segments; ++j) {
      float phi = 2.0f * kPi * float(j) / float(segments);
      Vec3 n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
      b.vertex(n * radius, n, {float(j) / float(segments), float(i) / float(rings)});
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // a is on the upper row and c directly below it. With 8 segments a row has 9 vertices, so i
      // = 1, j = 2 gives a = 11 and c = 20.
      uint32_t a = uint32_t(i * row + j), c = uint32_t((i + 1) * row + j);
      // The half steps aim `out` through the middle of the patch, which serves both of its
      // triangles.
      float theta = kPi * (float(i) + 0.5f) / float(rings);
      float phi = 2.0f * kPi * (float(j) + 0.5f) / float(segments);
      Vec3 out{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
      b.quad(a, a + 1, c + 1, c, out);
    }
  b.allPointsAsOnePart();
  return b.finish();
}

MeshPtr makeCylinder(float radius, float height, int segments) {
  require(radius > 0, "makeCylinder: radius must be > 0");
  require(height > 0, "makeCylinder: height must be > 0");
  require(segments >= 3, "makeCylinder: segments must be at least 3");
  MeshBuilder b("cylinder");
  float h = height * 0.5f;
  float step = 360.0f / float(segments);
  // Side: smooth normals, one column of two vertices per angle.
  for (int j = 0; j <= segments; ++j) {
    Vec3 n = onCircle(step * float(j), 1.0f, 0);
    float u = float(j) / float(segments);
    b.vertex(onCircle(step * float(j), radius, -h), n, {u, 0});
    b.vertex(onCircle(step * float(j), radius, h), n, {u, 1});
  }
  for (int j = 0; j < segments; ++j) {
    uint32_t a = uint32_t(2 * j);
    // Even indices are at the bottom, odd ones at the top. The order bottom, top, next top, next
    // bottom goes round the edge; plain counting order would cross over.
    b.quad(a, a + 1, a + 3, a + 2, onCircle(step * (float(j) + 0.5f), 1.0f, 0));
  }
  // Caps: a centre and a rim each.
  for (float y : {h, -h}) {
    Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    // The caps need vertices of their own, since those of the side have horizontal normals.
    uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = 0;
    for (int j = 0; j <= segments; ++j) {
      Vec3 p = onCircle(step * float(j), radius, y);
      // Maps the disc into the unit uv square: the rim point at +x gets (1, 0.5).
      uint32_t i = b.vertex(p, n, {0.5f + 0.5f * p.x / radius, 0.5f + 0.5f * p.z / radius});
      if (j == 0) first = i;
    }
    for (int j = 0; j < segments; ++j)
      b.triangle(centre, first + uint32_t(j), first + uint32_t(j) + 1, n);
  }
  std::vector<Vec3> points;
  // Stops before `segments`, as that angle would only repeat the points of j = 0.
  for (int j = 0; j < segments; ++j)
    for (float y : {-h, h}) points.push_back(onCircle(step * float(j), radius, y));
  b.convexPart(std::move(points));
  return b.finish();
}

MeshPtr makeAnnulusSector(float innerRadius, float outerRadius, float thickness, float startDegrees,
                          float endDegrees, int segments) {
  require(innerRadius >= 0, "makeAnnulusSector: innerRadius must be >= 0");
  require(outerRadius > innerRadius, "makeAnnulusSector: outerRadius must exceed innerRadius");
  require(thickness > 0, "makeAnnulusSector: thickness must be > 0");
  require(segments >= 1, "makeAnnulusSector: segments must be at least 1");
  require(endDegrees > startDegrees, "makeAnnulusSector: endDegrees must exceed startDegrees");
  // More than a full turn is cut to one, so 0 to 450 degrees becomes 0 to 360 and no faces
  // overlap.
  const bool closed = endDegrees - startDegrees >= 360.0f;
  if (closed) endDegrees = startDegrees + 360.0f;
  const float step = (endDegrees - startDegrees) / float(segments);
  // At 180 degrees the straight outer edge would pass through the centre. A closed ring therefore
  // needs at least 3 segments.
  require(step < 180.0f, "makeAnnulusSector: each segment must span less than 180 degrees");

  MeshBuilder b("annulusSector");
  const float h = thickness * 0.5f;
  // The last angle is returned as given, so rounding in step * k cannot shift the end.
  auto angle = [&](int k) { return k == segments ? endDegrees : startDegrees + step * float(k); };
  auto radial = [&](int k) { return onCircle(angle(k), 1.0f, 0); };

  // Top and bottom faces: an inner and an outer vertex per angle.
  for (float y : {h, -h}) {
    Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    // Taken before any vertex of this face is added, so it is the index of the first one.
    uint32_t first = b.vertexCount();
    for (int k = 0; k <= segments; ++k) {
      float u = float(k) / float(segments);
      b.vertex(onCircle(angle(k), innerRadius, y), n, {u, 0});
      b.vertex(onCircle(angle(k), outerRadius, y), n, {u, 1});
    }
    for (int k = 0; k < segments; ++k) {
      uint32_t a = first + uint32_t(2 * k);
      b.quad(a, a + 1, a + 3, a + 2, n);
    }
  }
  // Outer and inner walls, with smooth normals along the arc.
  for (bool outer : {true, false}) {
    // A pie slice has no hole to line. The outer wall comes first in the loop, so this skips the
    // inner one alone.
    if (!outer && innerRadius <= 0) break;
    float r = outer ? outerRadius : innerRadius;
    float sign = outer ? 1.0f : -1.0f;
    uint32_t first = b.vertexCount();
    for (int k = 0; k <= segments; ++k) {
      float u = float(k) / float(segments);
      b.vertex(onCircle(angle(k), r, -h), radial(k) * sign, {u, 0});
      b.vertex(onCircle(angle(k), r, h), radial(k) * sign, {u, 1});
    }
    for (int k = 0; k < segments; ++k) {
      uint32_t a = first + uint32_t(2 * k);
      // The sum of both edge directions points through the middle of the step. Only its side
      // matters, so it is not normalized, and steps below 180 degrees keep it from cancelling to
      // zero.
      b.quad(a, a + 1, a + 3, a + 2, (radial(k) + radial(k + 1)) * sign);
    }
  }
  // End caps of an open sector face along the arc's tangent.
  if (!closed) {
    for (int k : {0, segments}) {
      float a = angle(k) * kDegToRad;
      Vec3 tangent{std::cos(a), 0, -std::sin(a)};  // d/da of (sin a, 0, cos a)
      // The start cap faces back against the growing angle, the end cap along it. At 0 degrees the
      // tangent is (1, 0, 0), so a start cap there faces -x.
      Vec3 n = k == 0 ? -tangent : tangent;
      uint32_t i0 = b.vertex(onCircle(angle(k), innerRadius, -h), n, {0, 0});
      uint32_t i1 = b.vertex(onCircle(angle(k), outerRadius, -h), n, {1, 0});
      uint32_t i2 = b.vertex(onCircle(angle(k), outerRadius, h), n, {1, 1});
      uint32_t i3 = b.vertex(onCircle(angle(k), innerRadius, h), n, {0, 1});
      b.quad(i0, i1, i2, i3, n);
    }
  }
  // Each step gives eight points: two angles, two radii, two heights. With innerRadius 0 the four
  // inner ones fall on two places on the axis, so a part can hold duplicates.
  for (int k = 0; k < segments; ++k) {
    std::vector<Vec3> part;
    for (int e : {k, k + 1})
      for (float r : {innerRadius, outerRadius})
        for (float y : {-h, h}) part.push_back(onCircle(angle(e), r, y));
    b.convexPart(std::move(part));
  }
  return b.finish();
}

}  // namespace rt
