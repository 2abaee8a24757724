/*
 * Checks the placement arithmetic of scene objects by building small trees in a fresh World and
 * comparing world values with results worked out by hand. Positions go in through local or world
 * setters and are read back through the other side, so a fault in either direction shows. The
 * Euler cases and the moveTowards checks need no World and call the maths directly.
 */
#include <gtest/gtest.h>

#include "runtime/scene/World.h"
#include "tests/support/case_names.h"

namespace rt {
namespace {

// The tolerance is absolute and applies to x, y and z separately, so it suits values of modest
// size like those used here.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, WorldAndLocalRoundTripThroughRotatedScaledParents) {
  World world;
  SceneObject& a = world.createObject("a");
  a.transform().setLocalPosition({1, 2, 3});
  a.transform().setLocalEulerAngles({0, 90, 0});
  a.transform().setLocalScale({2, 2, 2});
  SceneObject& b = world.createObject("b", &a);
  b.transform().setLocalPosition({1, 0, 0});
  // 90 degrees about y turns +x into -z; the scale doubles it.
  expectNear(b.transform().position(), {1, 2, 1});
  // A world position has to be taken back through the parent's offset, turn and scale before it is
  // stored as a local one.
  b.transform().setPosition({5, 5, 5});
  expectNear(b.transform().position(), {5, 5, 5});
  expectNear(a.transform().localToWorld().transformPoint(b.transform().localPosition()),
             {5, 5, 5});
}

TEST(Transform, ReparentingKeepsOrDropsWorldPlacement) {
  World world;
  SceneObject& parent = world.createObject("parent");
  parent.transform().setPosition({0, 10, 0});
  // The uneven scale shows up a missed division: to stay at (1, 1, 1) the child needs the local
  // position (1/135, -9/160, 1/135).
  parent.transform().setLocalScale({135, 160, 135});
  SceneObject& o = world.createObject("o");
  o.transform().setPosition({1, 1, 1});
  o.setParent(&parent, true);
  expectNear(o.transform().position(), {1, 1, 1});
  expectNear(o.transform().lossyScale(), {1, 1, 1});
  o.setParent(nullptr, false);
  // Local values stayed, so the world placement is now the old local one.
  expectNear(o.transform().position(), o.transform().localPosition());
  EXPECT_EQ(parent.childCount(), 0u);
}

struct EulerCase {
  Vec3 euler;
};

void PrintTo(const EulerCase& c, std::ostream* os) {
  *os << "x " << c.euler.x << " y " << c.euler.y << " z " << c.euler.z;
}
class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360) {
  Vec3 e = GetParam().euler;
  Vec3 back = Quat::euler(e).eulerAngles();
  // Compare as rotations: the angles may differ by a full turn.
  Vec3 probe{0.3f, 0.5f, 0.7f};
  // Turning a probe with three different components also catches a wrong axis order, which
  // comparing angles one by one could misreport.
  expectNear(Quat::euler(back) * probe, Quat::euler(e) * probe);
  for (float v : {back.x, back.y, back.z}) {
    // The range is half open: -30 has to read back as about 330, and a full turn as 0.
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 360.0f);
  }
}
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{{0, 0, 0}}, EulerCase{{0, 0, -30}},
                                           EulerCase{{10, 20, 30}}, EulerCase{{-45, 200, 10}},
                                           EulerCase{{80, -170, 359}}),
                         ::test::PrintedName());

TEST(Transform, RotateAboutOwnAxisAccumulates) {
  World world;
  SceneObject& ring = world.createObject("ring");
  for (int i = 0; i < 90; ++i) ring.transform().rotate({0, 1, 0}, 1.0f);
  expectNear(ring.transform().rotation() * Vec3{0, 0, 1}, {1, 0, 0});
  // Ninety float rotations add up rounding, hence the wider tolerance in degrees.
  EXPECT_NEAR(ring.transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST(Transform, ChildrenByIndexAndSiblingOrder) {
  World world;
  SceneObject& p = world.createObject("p");
  SceneObject& c0 = world.createObject("c0", &p);
  SceneObject& c1 = world.createObject("c1", &p);
  EXPECT_EQ(p.child(0), &c0);
  EXPECT_EQ(p.child(1), &c1);
  // An index past the last child gives null, so callers can probe without checking the count.
  EXPECT_EQ(p.child(2), nullptr);
  EXPECT_EQ(c1.siblingIndex(), 1u);
  // Taking out the first child closes the gap, and c1 moves from index 1 to 0.
  c0.setParent(nullptr);
  EXPECT_EQ(p.child(0), &c1);
}

TEST(Transform, MoveTowardsLandsExactly) {
  // The distance is 5, so a step of 10 must stop at the target exactly instead of passing it.
  EXPECT_EQ(Vec3::moveTowards({0, 0, 0}, {3, 4, 0}, 10.0f), (Vec3{3, 4, 0}));
  expectNear(Vec3::moveTowards({0, 0, 0}, {3, 4, 0}, 1.0f), {0.6f, 0.8f, 0});
  // 0.99 + 0.02 would overshoot to 1.01; the result is the target itself, which makes an equality
  // test on arrival valid.
  EXPECT_EQ(moveTowards(0.99f, 1.0f, 0.02f), 1.0f);
}

}  // namespace
}  // namespace rt
