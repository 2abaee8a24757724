/*
 * Builds meshes with the shape functions and checks them as geometry, without comparing vertex
 * lists. Two helpers hold the general rules: one checks array sizes, winding and normals for any
 * mesh, the other checks that normals point away from the origin. The tests add what is particular
 * to a shape, such as its bounds, the angles and radii of an annulus sector, and the convex parts
 * that must match the drawn surface. Angles run from +z toward +x, so they are read back with
 * atan2(x, z). The last test covers arguments that must be refused with an exception.
 */
#include "runtime/geometry/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace rt {
namespace {

// Every triangle's winding (counter-clockwise on screen in our left-handed
// frame: the cross product points inward) and normals that are unit length
// and agree with the face.
void expectWellFormed(const Mesh& m) {
  // Normals and uvs run parallel to the positions, and the code below indexes them with the same
  // numbers, so a size mismatch has to stop the check here.
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_FALSE(m.indices.empty());
  for (Vec3 n : m.normals) EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    ASSERT_LT(m.indices[t + 2], m.positions.size());
    Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
         c = m.positions[m.indices[t + 2]];
    Vec3 normals =
        m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    Vec3 cross = Vec3::cross(b - a, c - a);
    ASSERT_GT(cross.length(), 0.0f) << "degenerate triangle " << t / 3;
    // With this winding the cross product points inward, so against an outward normal the dot
    // product is near -1. The limit of -0.5 leaves room for curved surfaces, where vertex normals
    // lean away from the flat face.
    EXPECT_LT(Vec3::dot(cross.normalized(), normals.normalized()), -0.5f)
        << "triangle " << t / 3 << " is wound clockwise or its normals disagree";
  }
}

// Shapes centred on the origin and convex: every normal points away from it.
void expectOutwardFromCentre(const Mesh& m) {
  for (size_t i = 0; i < m.positions.size(); ++i)
    EXPECT_GE(Vec3::dot(m.normals[i], m.positions[i]), -1e-5f) << "vertex " << i;
}

TEST(Shapes, ClosedSolidsAreWellFormedWithOneConvexPart) {
  struct Case {
    const char* name;
    MeshPtr mesh;
    Vec3 min, max;
  };
  // Expected bounds are half of each size. The round shapes reach them exactly because 16 and 12
  // segments are multiples of four, which puts vertices on both horizontal axes.
  const Case cases[] = {
      {"box", makeBox({2, 1, 0.5f}), {-1, -0.5f, -0.25f}, {1, 0.5f, 0.25f}},
      {"sphere", makeSphere(0.4f, 16, 8), {-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}},
      {"cylinder", makeCylinder(0.5f, 2, 12), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectWellFormed(*c.mesh);
    expectOutwardFromCentre(*c.mesh);
    ASSERT_EQ(c.mesh->convexParts.size(), 1u);
    Vec3 lo = c.mesh->boundsMin(), hi = c.mesh->boundsMax();
    for (auto [got, want] : {std::pair{lo.x, c.min.x},
                             {lo.y, c.min.y},
                             {lo.z, c.min.z},
                             {hi.x, c.max.x},
                             {hi.y, c.max.y},
                             {hi.z, c.max.z}})
      EXPECT_NEAR(got, want, 1e-5f);
  }
}

TEST(Shapes, AnnulusSectorSpansItsAnglesFromZTowardX) {
  // A quarter from +z (0 degrees) to +x (90 degrees).
  MeshPtr m = makeAnnulusSector(1, 2, 0.2f, 0, 90, 6);
  expectWellFormed(*m);
  EXPECT_NEAR(m->boundsMin().x, 0, 1e-5f);
  EXPECT_NEAR(m->boundsMin().z, 0, 1e-5f);
  EXPECT_NEAR(m->boundsMax().x, 2, 1e-5f);
  EXPECT_NEAR(m->boundsMax().z, 2, 1e-5f);
  EXPECT_NEAR(m->boundsMin().y, -0.1f, 1e-6f);
  EXPECT_NEAR(m->boundsMax().y, 0.1f, 1e-6f);
  for (Vec3 p : m->positions) {
    // Only vertices are measured. The straight edges between outer vertices cut slightly inside
    // the true circle.
    float r = std::hypot(p.x, p.z);
    EXPECT_GE(r, 1 - 1e-4f);
    EXPECT_LE(r, 2 + 1e-4f);
  }

  // The sector centred on 180 degrees holds the ball's line (x = 0, z = -1.2).
  MeshPtr back = makeAnnulusSector(0.5f, 2, 0.2f, 165, 195, 1);
  Vec3 centre{};
  for (Vec3 p : back->positions) centre += p;
  centre = centre / float(back->positions.size());
  EXPECT_NEAR(centre.x, 0, 1e-4f);
  // The vertices lie at radii 0.5 and 2, 15 degrees either side of -z, so their mean is about
  // -1.25 * cos(15), or -1.21. A sector laid out from another axis or in the other direction would
  // miss this.
  EXPECT_LT(centre.z, -1.0f);
}

TEST(Shapes, AnnulusSectorNormalsFaceOutOfEachSurface) {
  MeshPtr m = makeAnnulusSector(1, 2, 0.2f, 30, 120, 3);
  int up = 0, down = 0, outer = 0, inner = 0, caps = 0;
  for (size_t i = 0; i < m->positions.size(); ++i) {
    Vec3 p = m->positions[i], n = m->normals[i];
    // The horizontal direction from the axis to the vertex. It can be normalised because every
    // vertex here is at least 1 away from the axis.
    Vec3 radial = Vec3{p.x, 0, p.z}.normalized();
    float r = std::hypot(p.x, p.z);
    if (n.y > 0.99f) {
      ++up;
      EXPECT_NEAR(p.y, 0.1f, 1e-6f);
    } else if (n.y < -0.99f) {
      ++down;
      EXPECT_NEAR(p.y, -0.1f, 1e-6f);
    } else if (Vec3::dot(n, radial) > 0.99f) {
      ++outer;
      EXPECT_NEAR(r, 2, 1e-4f);
    } else if (Vec3::dot(n, radial) < -0.99f) {
      ++inner;
      EXPECT_NEAR(r, 1, 1e-4f);
    } else {
      ++caps;
      // End caps face along the arc, away from the sector.
      float angle = std::atan2(p.x, p.z) * kRadToDeg;
      // Points along the arc toward growing angles: the derivative of the position (sin a, cos a)
      // in x and z.
      Vec3 tangent{std::cos(angle * kDegToRad), 0, -std::sin(angle * kDegToRad)};
      EXPECT_NEAR(std::fabs(Vec3::dot(n, tangent)), 1, 1e-4f);
      EXPECT_TRUE(std::fabs(angle - 30) < 1e-3f || std::fabs(angle - 120) < 1e-3f) << angle;
      // 75 is the middle of the sector. At 30 degrees the difference is negative, so the normal
      // must point to smaller angles; at 120 both signs turn positive.
      EXPECT_GT(Vec3::dot(n, tangent) * (angle - 75), 0.0f) << "cap faces into the sector";
    }
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
  EXPECT_GT(outer, 0);
  EXPECT_GT(inner, 0);
  // Two end caps with four corners each. The corners are not shared with the other faces, since
  // each face needs its own normal there.
  EXPECT_EQ(caps, 8);

  // A closed ring has no caps.
  MeshPtr ring = makeAnnulusSector(1, 2, 0.2f, 0, 360, 12);
  expectWellFormed(*ring);
  for (Vec3 n : ring->normals) EXPECT_TRUE(std::fabs(n.y) > 0.99f || std::fabs(n.y) < 1e-6f);
}

TEST(Shapes, AnnulusSectorConvexPartsTileTheSectorOnePerSegment) {
  // The range crosses 180 degrees on purpose, where atan2 jumps from 180 to -180.
  const float start = 150, end = 210;
  const int segments = 4;
  MeshPtr m = makeAnnulusSector(0.5f, 1.8f, 0.3f, start, end, segments);
  ASSERT_EQ(m->convexParts.size(), size_t(segments));
  const float step = (end - start) / segments;
  for (int k = 0; k < segments; ++k) {
    SCOPED_TRACE(k);
    const auto& part = m->convexParts[size_t(k)];
    // A part is a wedge with eight corners: two angles, two radii and two heights.
    ASSERT_EQ(part.size(), 8u);
    float lo = 1e9f, hi = -1e9f;
    for (Vec3 p : part) {
      float a = std::atan2(p.x, p.z) * kRadToDeg;
      // Brings angles back into one continuous range, so -165 becomes 195. Without it, lo and hi
      // of the parts past 180 would be wrong.
      if (a < 0) a += 360;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
      float r = std::hypot(p.x, p.z);
      EXPECT_TRUE(std::fabs(r - 0.5f) < 1e-4f || std::fabs(r - 1.8f) < 1e-4f) << r;
      EXPECT_NEAR(std::fabs(p.y), 0.15f, 1e-6f);
    }
    // Neighbouring parts meet: no gap, no overlap in angle.
    EXPECT_NEAR(lo, start + step * float(k), 1e-3f);
    EXPECT_NEAR(hi, start + step * float(k + 1), 1e-3f);
  }
  // Every drawn vertex is a corner of some part: the parts are exactly what is drawn.
  for (Vec3 p : m->positions) {
    bool found = false;
    for (const auto& part : m->convexParts)
      for (Vec3 q : part) found = found || (p - q).length() < 1e-5f;
    EXPECT_TRUE(found) << p.x << " " << p.y << " " << p.z;
  }
}

TEST(Shapes, PieSliceWithoutHoleIsWellFormed) {
  // With an inner radius of 0 the inner wall shrinks to a line. Triangles left over from it would
  // have no area, which expectWellFormed rejects.
  MeshPtr m = makeAnnulusSector(0, 1, 0.1f, 0, 30, 2);
  expectWellFormed(*m);
  EXPECT_EQ(m->convexParts.size(), 2u);
}

TEST(Shapes, BadSizesAreRefusedWithTheArgumentNamed) {
  struct Case {
    const char* expected;
    std::function<void()> make;
  };
  // Each case breaks one argument and keeps the others valid, so the message has to name that one.
  // The last spans 270 degrees in a single segment, which could not be a convex part; three
  // segments of 90 would be.
  const Case cases[] = {
      {"size",
       [] {
         makeBox({1, 0, 1});
       }},
      {"radius", [] { makeSphere(-1, 8, 4); }},
      {"segments", [] { makeSphere(1, 2, 4); }},
      {"rings", [] { makeSphere(1, 8, 1); }},
      {"height", [] { makeCylinder(1, 0, 8); }},
      {"outerRadius", [] { makeAnnulusSector(2, 1, 0.1f, 0, 90, 3); }},
      {"innerRadius", [] { makeAnnulusSector(-1, 1, 0.1f, 0, 90, 3); }},
      {"thickness", [] { makeAnnulusSector(1, 2, 0, 0, 90, 3); }},
      {"endDegrees", [] { makeAnnulusSector(1, 2, 0.1f, 90, 90, 3); }},
      {"180 degrees", [] { makeAnnulusSector(1, 2, 0.1f, 0, 270, 1); }},
  };
  for (const Case& c : cases) {
    try {
      c.make();
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted a bad " << c.expected;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rt
