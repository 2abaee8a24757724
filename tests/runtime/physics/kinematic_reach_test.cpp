// Kinematic pieces that game code moves, turns, scales or hangs elsewhere
// between steps are met where they are now, even in a tall tower where the
// step only looks at the rings within the bodies' heights and reads only the
// transforms that changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "tests/support/case_names.h"

namespace rt::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// Twelve rings, each an object with a platform piece; the ball waits still
// (no gravity) at 40 m, half a metre above the last ring's top, out of reach
// of every piece until the case's change.
struct Tower {
  static constexpr int kRings = 12;
  static constexpr float kBallY = 40;
  std::vector<SceneObject*> rings, platforms;
  SceneObject* holder = nullptr;  // an empty object at the ball's height
};

struct ReachCase {
  const char* name;
  bool underTowerObject;  // the rings are children of one object, else roots
  // What game code does between two frames; returns the platform the ball
  // must then meet.
  std::function<std::string(World&, Tower&)> change;
  bool stepless = false;  // the next frame runs no physics step
};

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name << (c.underTowerObject ? " under a tower object" : " as roots");
}

class KinematicReachTest : public PhysicsFixture, public ::testing::WithParamInterface<ReachCase> {
 protected:
  Tower build(bool underTowerObject) {
    Tower t;
    SceneObject* parent = underTowerObject ? &world.createObject("tower") : nullptr;
    for (int k = 0; k < Tower::kRings; ++k) {
      SceneObject& ring = world.createObject("ring" + std::to_string(k), parent);
      // Three metres apart, the last one just under the ball.
      ring.transform().setLocalPosition({0, k + 1 < Tower::kRings ? 3.0f * float(k) : 39.0f, 0});
      t.rings.push_back(&ring);
      t.platforms.push_back(
          &makePlatform("platform" + std::to_string(k), 0, false, true, &ring));
    }
    t.holder = &world.createObject("holder");
    t.holder->transform().setPosition({0, Tower::kBallY, 0});
    return t;
  }
};

TEST_P(KinematicReachTest, MovedPieceIsMetWhereItIsNow) {
  const ReachCase& c = GetParam();
  Tower tower = build(c.underTowerObject);
  SceneObject& ball = makeBall("ball", Tower::kBallY);
  ball.getComponent<RigidBody>()->setUseGravity(false);
  // Long enough for the step to settle into its quick paths (the heights
  // sorted, the ball flying free with nothing near).
  frames(20);
  ASSERT_THAT(events(), IsEmpty());
  ASSERT_NEAR(ball.transform().position().y, Tower::kBallY, 1e-4f);

  const std::string platform = c.change(world, tower);
  if (c.stepless) world.frame(0);  // no time passes: no physics step
  frames(3);
  EXPECT_THAT(events(), Contains("ball:collision:" + platform));
}

std::string moveRing(World&, Tower& t) {
  t.rings[5]->transform().setPosition({0, Tower::kBallY, 0});
  return "platform5";
}
std::string movePieceInItsRing(World&, Tower& t) {
  // Its ring stays at 15 m; only the piece's own place changes.
  t.platforms[5]->transform().setLocalPosition({0, Tower::kBallY - 15, 0});
  return "platform5";
}
std::string tiltPiece(World&, Tower& t) {
  // Stood on its edge, the last ring's platform reaches up through the ball.
  t.platforms[11]->transform().setLocalEulerAngles({0, 0, 90});
  return "platform11";
}
std::string scaleRing(World&, Tower& t) {
  // Eight times as thick, the last ring's platform reaches into the ball.
  t.rings[11]->transform().setLocalScale({1, 8, 1});
  return "platform11";
}
std::string hangPieceElsewhere(World&, Tower& t) {
  t.platforms[5]->setParent(t.holder, false);
  return "platform5";
}
std::string hangPieceElsewhereAndDestroyItsRing(World& w, Tower& t) {
  // The old ring goes at the end of this frame, which runs no step: the
  // next step must not read it.
  t.platforms[5]->setParent(t.holder, false);
  w.destroy(*t.rings[5]);
  return "platform5";
}

const ReachCase kCases[] = {
    {"ring moved", false, moveRing},
    {"ring moved", true, moveRing},
    {"piece moved in its ring", false, movePieceInItsRing},
    {"piece moved in its ring", true, movePieceInItsRing},
    {"piece tilted", false, tiltPiece},
    {"piece tilted", true, tiltPiece},
    {"ring scaled", false, scaleRing},
    {"ring scaled", true, scaleRing},
    {"piece hung elsewhere", false, hangPieceElsewhere},
    {"piece hung elsewhere", true, hangPieceElsewhere},
    {"piece hung elsewhere, old ring destroyed", false, hangPieceElsewhereAndDestroyItsRing, true},
    {"piece hung elsewhere, old ring destroyed", true, hangPieceElsewhereAndDestroyItsRing, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, KinematicReachTest, ::testing::ValuesIn(kCases),
                         ::test::PrintedName());

using TallTowerTest = PhysicsFixture;

// A ring turned off leaves the ball alone, and turned on again and hung
// under another ring it is met there.
TEST_F(TallTowerTest, DisabledRingIsMetAgainWhereItIsHungOnceEnabled) {
  SceneObject& tower = world.createObject("tower");
  std::vector<SceneObject*> platforms;
  for (int k = 0; k < 12; ++k) {
    SceneObject& ring = world.createObject("ring" + std::to_string(k), &tower);
    ring.transform().setLocalPosition({0, 3.0f * float(k), 0});
    platforms.push_back(&makePlatform("platform" + std::to_string(k), 0, false, true, &ring));
  }
  // Dropped onto ring 6 (18 m), the ball rests on it.
  SceneObject& ball = makeBall("ball", 19);
  ASSERT_TRUE(runUntil([&] { return find("ball:collision:platform6") != nullptr; }, 60));
  frames(30);
  EXPECT_NEAR(ball.transform().position().y, 18 + kThickness * 0.5f + 0.4f, 0.02f);

  platforms[6]->getComponent<MeshCollider>()->setEnabled(false);
  // It falls through onto ring 5.
  ASSERT_TRUE(runUntil([&] { return find("ball:collision:platform5") != nullptr; }, 90));
  frames(30);
  EXPECT_NEAR(ball.transform().position().y, 15 + kThickness * 0.5f + 0.4f, 0.02f);

  // Ring 6's platform, on again and hung under ring 4 at 5 m above it (17
  // m, between rings 5 and 6), is met from below as the ball is thrown up.
  platforms[6]->getComponent<MeshCollider>()->setEnabled(true);
  platforms[6]->setParent(tower.child(4), false);
  platforms[6]->transform().setLocalPosition({0, 5, 0});
  log.clear();
  ball.getComponent<RigidBody>()->setVelocity({0, 6, 0});
  ASSERT_TRUE(runUntil([&] { return find("ball:collision:platform6") != nullptr; }, 60));
  EXPECT_LT(ball.transform().position().y, 17 - kThickness * 0.5f);
}

}  // namespace
}  // namespace rt::test
