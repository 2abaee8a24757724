// The walls' angular extents, measured from their meshes on hand-made rings,
// and the angle between a direction and an arc.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/autoplay/jump_forecast.h"
#include "game/scene/play_templates.h"
#include "game/scene/ring_patterns.h"
#include "runtime/geometry/shapes.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/World.h"
#include "tests/support/case_names.h"

namespace game {
namespace {

// One part of a hand-made ring. The end may pass 360, as in 330 to 420 for a run across 0 degrees,
// so that it stays above the start.
struct Piece {
  float from, to;        // degrees, as makeAnnulusSector takes them
  float yaw = 0;         // the piece's own turn in the ring
  bool collider = true;  // measured from its collider, else from its look
  const char* tag = "outer";
};

// Builds a ring at height 3 with one child per piece, each turned by its own yaw. The world owns
// the ring and its pieces, so the reference is good only while that world lives.
rt::SceneObject& makeRing(rt::World& w, const std::vector<Piece>& pieces, float ringYaw = 0) {
  rt::SceneObject& ring = w.createObject("ring");
  ring.transform().setPosition({0, 3, 0});
  ring.transform().setLocalEulerAngles({0, ringYaw, 0});
  for (const Piece& p : pieces) {
    rt::SceneObject& piece = w.createObject("wall", &ring);
    piece.setTag(p.tag);
    piece.transform().setLocalEulerAngles({0, p.yaw, 0});
    rt::MeshPtr mesh = rt::makeAnnulusSector(0.48f, 2.02f, 0.36f, p.from, p.to, 4);
    // A piece gets a collider or a renderer, never both, so a case shows which of the two meshes
    // its arc was measured from.
    if (p.collider)
      piece.addComponent<rt::MeshCollider>().setMesh(mesh);
    else
      piece.addComponent<rt::MeshRenderer>().mesh = mesh;
  }
  return ring;
}

struct ArcCase {
  const char* what;
  std::vector<Piece> pieces;
  std::vector<std::pair<float, float>> arcs;  // expected from, to
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.what; }

class WallArcs : public ::testing::TestWithParam<ArcCase> {};

TEST_P(WallArcs, CoverTheirSectorsInTheRingsOwnSpace) {
  const ArcCase& c = GetParam();
  rt::World w;
  // The ring's own turn must not show: arcs are in the ring's space.
  rt::SceneObject& ring = makeRing(w, c.pieces, 77);
  std::vector<WallArc> arcs = wallArcsOf(ring);
  // Stops the test on a wrong count, because the loop below indexes the expected arcs by the same
  // position.
  ASSERT_EQ(arcs.size(), c.arcs.size()) << c.what;
  for (size_t i = 0; i < arcs.size(); ++i) {
    EXPECT_NEAR(arcs[i].fromDegrees, c.arcs[i].first, 0.01f) << c.what;
    EXPECT_NEAR(arcs[i].toDegrees, c.arcs[i].second, 0.01f) << c.what;
    EXPECT_NEAR(arcs[i].innerRadius, 0.48f, 1e-3f) << c.what;
    EXPECT_NEAR(arcs[i].outerRadius, 2.02f, 1e-3f) << c.what;
    // The sector is 0.36 thick and centred on the ring, hence 0.18 either way. The ring stands at
    // height 3, which must not show here either.
    EXPECT_NEAR(arcs[i].bottom, -0.18f, 1e-4f) << c.what;
    EXPECT_NEAR(arcs[i].top, 0.18f, 1e-4f) << c.what;
  }
}

// A piece's yaw is added to its angles: 0 to 90 turned by 200 gives 200 to 290. An arc across 0
// degrees stays one arc, 330 to 420, and is not split or wrapped to 60.
INSTANTIATE_TEST_SUITE_P(
    Pieces, WallArcs,
    ::testing::Values(
        ArcCase{"one sector", {{30, 60}}, {{30, 60}}},
        ArcCase{"a run across 0 degrees", {{330, 420}}, {{330, 420}}},
        ArcCase{"a piece turned in the ring", {{0, 90, 200}}, {{200, 290}}},
        ArcCase{"its drawn mesh when it has no collider", {{90, 150, 0, false}}, {{90, 150}}},
        ArcCase{"the platform and other parts are not walls",
                {{0, 30}, {0, 360, 0, true, "inner"}, {180, 240, 0, true, "Untagged"}},
                {{0, 30}}},
        ArcCase{"a nearly closed ring", {{10, 350}}, {{10, 350}}}),
    ::test::PrintedName());

// Each template is checked against the sector mask it is declared with, and the 40-degree turn
// given to the ring must leave that mask unchanged.
TEST(WallArcs, OfEveryRingTemplateCoverExactlyItsClosedSectors) {
  rt::World w;
  registerRingTemplates(w);
  for (int n = 1; n <= kRingPatternCount; ++n) {
    rt::SceneObject* ring = w.instantiate("Circles/obj" + std::to_string(n));
    ASSERT_NE(ring, nullptr);
    ring->transform().setLocalEulerAngles({0, 40, 0});
    SectorMask covered;
    for (const WallArc& arc : wallArcsOf(*ring)) {
      // Whole sectors, from one sector boundary to another.
      EXPECT_NEAR(std::remainder(arc.fromDegrees, kSectorDegrees), 0, 1e-2f) << n;
      // std::remainder gives the signed distance to the nearest multiple, so a length a hair under
      // a whole sector comes out near 0, where fmod would give almost a full sector.
      EXPECT_NEAR(std::remainder(arc.toDegrees - arc.fromDegrees, kSectorDegrees), 0, 1e-2f) << n;
      // Starts one degree inside the arc so that rounding at a boundary cannot mark the
      // neighbouring sector. Angles past 360 wrap for the index: 361 becomes 1, in the first
      // sector.
      for (float a = arc.fromDegrees + 1; a < arc.toDegrees; a += kSectorDegrees)
        covered.set(size_t(std::fmod(a, 360.0f) / kSectorDegrees));
    }
    // Equality fails both ways: on a closed sector without a wall and on a wall over an open one.
    EXPECT_EQ(covered, ringPattern(n)) << "template " << n;
  }
}

// The expected value is the distance in degrees to the nearer edge, negative inside the arc and 0
// on its edge.
struct OutsideCase {
  float from, to, angle, expected;
};

TEST(WallArcs, AngleToAnArcIsSignedByWhichSideOfItsEdgeItLies) {
  // For 30 to 60, an angle of 240 is 180 past the end but 150 short of the start, so 150. Whole
  // turns do not count: 395 is 35, 5 inside, and -340 is 20, 10 outside. In 330 to 420, 0 counts
  // as 360, 30 inside. A full circle has no edge to measure from and gives -180.
  const OutsideCase cases[] = {
      {30, 60, 45, -15},    {30, 60, 30, 0},     {30, 60, 20, 10},    {30, 60, 75, 15},
      {30, 60, 240, 150},   {30, 60, 395, -5},   {30, 60, -340, 10},  {330, 420, 0, -30},
      {330, 420, 355, -25}, {330, 420, 70, 10},  {330, 420, 320, 10}, {0, 360, 123, -180},
  };
  for (const OutsideCase& c : cases) {
    WallArc arc;
    arc.fromDegrees = c.from;
    arc.toDegrees = c.to;
    EXPECT_NEAR(degreesFromArc(arc, c.angle), c.expected, 1e-3f)
        << c.from << ".." << c.to << " at " << c.angle;
  }
}

}  // namespace
}  // namespace game
