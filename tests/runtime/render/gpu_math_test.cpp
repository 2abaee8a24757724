// The parts of the GL backend that are plain arithmetic.
#include <gtest/gtest.h>

#include "runtime/geometry/shapes.h"
#include "runtime/render/GpuMeshCache.h"
#include "runtime/render/MeshPass.h"

namespace rt {
namespace {

std::shared_ptr<Mesh> reversed(const Mesh& m) {
  auto r = std::make_shared<Mesh>(m);
  for (size_t i = 0; i + 2 < r->indices.size(); i += 3) std::swap(r->indices[i + 1], r->indices[i + 2]);
  return r;
}

// Whatever winding a mesh builder uses, it is decided from the normals, and
// turning every triangle round flips the decision.
TEST(MeshWinding, DecidedFromTheNormalsForEveryShape) {
  const MeshPtr shapes[] = {makeBox({1, 2, 3}), makeSphere(1, 12, 6), makeCylinder(0.5f, 2, 10),
                            makeAnnulusSector(0.3f, 2, 0.2f, 0, 30, 4)};
  const bool expected = frontFacesAreClockwise(*shapes[0]);
  for (const MeshPtr& m : shapes) {
    EXPECT_EQ(frontFacesAreClockwise(*m), expected) << m->name;
    EXPECT_NE(frontFacesAreClockwise(*reversed(*m)), expected) << m->name;
  }
}

TEST(MeshWinding, ATriangleFacingTheViewerThatTurnsClockwiseOnScreenIsClockwise) {
  // Seen from z < 0 looking along +z with x right and y up, (0,0) -> (0,1)
  // -> (1,0) turns clockwise; its normal points at the viewer (-z).
  Mesh m;
  m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  m.indices = {0, 1, 2};
  EXPECT_TRUE(frontFacesAreClockwise(m));
}

TEST(NormalMatrix, KeepsNormalsPerpendicularUnderNonUniformScaleAndFlagsMirrors) {
  Mat4 model = Mat4::trs({5, 0, 0}, Quat::euler(0, 30, 0), {1, 4, 1});
  float nm[9];
  bool mirrors = true;
  normalMatrix(model, nm, mirrors);
  EXPECT_FALSE(mirrors);
  // A slanted surface: tangent t, normal n with t . n = 0 in object space.
  Vec3 t{1, 1, 0}, n{1, -1, 0};
  Vec3 tw = model.transformVector(t);
  Vec3 nw{nm[0] * n.x + nm[3] * n.y + nm[6] * n.z, nm[1] * n.x + nm[4] * n.y + nm[7] * n.z,
          nm[2] * n.x + nm[5] * n.y + nm[8] * n.z};
  EXPECT_NEAR(Vec3::dot(tw, nw), 0, 1e-4);
  EXPECT_GT(Vec3::dot(nw, model.transformVector(n)), 0);  // still outwards
  // Large canvas scales do not blow the entries up.
  normalMatrix(Mat4::scale({3000, 3000, 3000}), nm, mirrors);
  for (float v : nm) EXPECT_LE(std::fabs(v), 1.0f);

  normalMatrix(Mat4::scale({-1, 1, 1}), nm, mirrors);
  EXPECT_TRUE(mirrors);
  EXPECT_LT(nm[0], 0);  // a normal along +x ends up along -x, outwards of the mirrored shape
}

}  // namespace
}  // namespace rt
