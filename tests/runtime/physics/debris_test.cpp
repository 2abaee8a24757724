// Debris: small pieces that collide with the tower (as its hulls' face
// planes) and with bodies that are not debris, never with one another.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"
#include "tests/support/case_names.h"

namespace rt::test {
namespace {

constexpr float kPieceRadius = 0.05f;

struct DebrisFixture : PhysicsFixture {
  SceneObject& makePiece(const std::string& name, Vec3 at, bool debris) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<SphereCollider>().setRadius(kPieceRadius);
    o.addComponent<RigidBody>().setDebris(debris);
    o.addComponent<ContactLog>(&log, &frame);
    return o;
  }
  static Vec3 atAngle(float radius, float degrees, float y) {
    const float a = degrees * kDegToRad;
    return {radius * std::sin(a), y, radius * std::cos(a)};
  }
};

struct DropCase {
  const char* where;
  float radius, degrees;
  bool convexRing;
  bool lands;  // false: falls past the ring
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.where; }

class DebrisDropTest : public DebrisFixture, public ::testing::WithParamInterface<DropCase> {};

// The ring's 24 parts meet every 15 degrees; its convex hull is a solid disc.
// Dropped from 1 m, a piece sinks a good part of its size into the ring in
// the step it arrives (debris is not swept): it must come out on top, also
// on a seam, where the nearest face of either part is the one between them.
TEST_P(DebrisDropTest, LandsOnTheRingOrFallsPast) {
  const DropCase& c = GetParam();
  makePlatform("ring", 0, /*trigger=*/false, c.convexRing);
  SceneObject& piece = makePiece("debris", atAngle(c.radius, c.degrees, 1.0f), true);
  frames(150);
  const Vec3 rest = piece.transform().position();
  if (c.lands) {
    EXPECT_NEAR(rest.y, kThickness / 2 + kPieceRadius, 0.01f) << c.where;
    EXPECT_NEAR(std::hypot(rest.x, rest.z), c.radius, 0.01f) << c.where << ": pushed sideways";
    EXPECT_LT(piece.getComponent<RigidBody>()->velocity().length(), 0.05f) << c.where;
    EXPECT_NE(find("ring:collision:debris"), nullptr) << c.where;
  } else {
    EXPECT_LT(rest.y, -1.0f) << c.where;
    EXPECT_EQ(find("ring:collision:debris"), nullptr) << c.where;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spots, DebrisDropTest,
    ::testing::Values(DropCase{"inside a part", 1.2f, 7.5f, false, true},
                      DropCase{"on the seam of two parts", 1.2f, 15.0f, false, true},
                      DropCase{"near the outer rim", 1.9f, 7.5f, false, true},
                      DropCase{"near the inner rim", 0.6f, 7.5f, false, true},
                      DropCase{"through the hole", 0.3f, 7.5f, false, false},
                      DropCase{"past the outer rim", 2.1f, 7.5f, false, false},
                      DropCase{"on the convex disc", 1.2f, 7.5f, true, true},
                      DropCase{"on the convex disc's centre", 0.0f, 0.0f, true, true}),
    ::test::PrintedName());

struct PairCase {
  bool firstDebris, secondDebris;
  bool collide;
};

void PrintTo(const PairCase& c, std::ostream* os) {
  *os << (c.firstDebris ? "debris" : "body") << " and " << (c.secondDebris ? "debris" : "body");
}

class DebrisPairTest : public DebrisFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(DebrisPairTest, DebrisPassesThroughDebrisOnly) {
  const PairCase& c = GetParam();
  makePlatform("ring", 0, /*trigger=*/false, /*convex=*/false)
      .transform()
      .setRotation(Quat::euler(0, 7.5f, 0));
  const Vec3 spot = kBallLine + Vec3{0, 0.5f, 0};
  SceneObject& lower = makePiece("lower", spot, c.firstDebris);
  SceneObject& upper = makePiece("upper", spot + Vec3{0, 0.6f, 0}, c.secondDebris);
  frames(200);
  const float top = kThickness / 2 + kPieceRadius;
  const float apart = (upper.transform().position() - lower.transform().position()).length();
  EXPECT_NEAR(lower.transform().position().y, top, 0.01f);
  if (c.collide) {
    // The upper piece lands on the lower one (and may roll off it).
    EXPECT_NE(find("upper:collision:lower"), nullptr);
    EXPECT_GT(apart, 2 * kPieceRadius - 0.01f);
  } else {
    EXPECT_EQ(find("upper:collision:lower"), nullptr);
    EXPECT_NEAR(upper.transform().position().y, top, 0.01f);
    EXPECT_LT(apart, 0.01f) << "both rest in the same spot, one inside the other";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DebrisPairTest,
                         ::testing::Values(PairCase{true, true, false}, PairCase{true, false, true},
                                           PairCase{false, true, true},
                                           PairCase{false, false, true}),
                         ::test::PrintedName());

TEST_F(DebrisFixture, ThrownDebrisStopsAtAWallInsteadOfPassingIt) {
  makePlatform("ring", 0, /*trigger=*/false, /*convex=*/false);
  // A wall of two parts standing on the ring from 0 to 30 degrees.
  static const MeshPtr wallMesh = makeAnnulusSector(0.48f, 2.02f, 0.36f, 0, 30, 2);
  SceneObject& wall = world.createObject("wall");
  wall.transform().setPosition({0, 0.28f, 0});
  wall.addComponent<MeshCollider>().setMesh(wallMesh);
  // Thrown along the ring at 4 m/s from -20 degrees toward the wall's side.
  SceneObject& piece = makePiece("debris", atAngle(1.2f, -20.0f, 0.2f), true);
  const Vec3 towardWall = (atAngle(1.2f, 0.0f, 0.2f) - atAngle(1.2f, -20.0f, 0.2f)).normalized();
  piece.getComponent<RigidBody>()->setVelocity(towardWall * 4.0f);
  frames(60);
  EXPECT_NE(find("debris:collision:wall"), nullptr);
  const Vec3 p = piece.transform().position();
  const float degrees = std::atan2(p.x, p.z) / kDegToRad;
  EXPECT_LT(degrees, 0.0f) << "passed into the wall";
  EXPECT_GT(p.y, 0.0f) << "fell through the ring";
}

TEST_F(DebrisFixture, TurningDebrisOffMakesPiecesCollideFromTheNextStep) {
  makePlatform("ring", 0, /*trigger=*/false, /*convex=*/false)
      .transform()
      .setRotation(Quat::euler(0, 7.5f, 0));
  const Vec3 spot = kBallLine + Vec3{0, 0.5f, 0};
  SceneObject& lower = makePiece("lower", spot, true);
  SceneObject& upper = makePiece("upper", spot + Vec3{0, 0.3f, 0}, true);
  frames(3);
  upper.getComponent<RigidBody>()->setDebris(false);
  frames(200);
  EXPECT_NE(find("upper:collision:lower"), nullptr);
  EXPECT_GT((upper.transform().position() - lower.transform().position()).length(),
            2 * kPieceRadius - 0.01f);
}

}  // namespace
}  // namespace rt::test
