/*
 * Drives a simulated play scene frame by frame and checks how the ball passes rings, dies, scores,
 * gains and loses its aura and finishes the tower, along with the camera, coins and ring
 * fragments. A test typically builds its own PlayWorld, clears or places walls, jumps, then runs
 * frames until a condition holds or a frame budget runs out. UIManager::currentScore is static and
 * outlives each world, so tests that depend on it must set it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/ball/spikeRotate.h"
#include "game/flow/coinMover.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/render/MeshRenderer.h"
#include "tests/support/play_fixture.h"
#include "tests/support/tower_walls.h"

namespace game {
namespace {

// Waits until the ball has counted one more ring and settled back down.
bool passOneRing(test::PlayWorld& p, BallController& ball) {
  int before = ball.hitCount;
  p.jump();
  if (!p.runUntil([&] { return ball.hitCount == before + 1; }, 120)) return false;
  // The count is compared again after these 50 frames, so a second ring counted while the ball
  // settles makes the helper return false.
  p.frames(50);
  return ball.hitCount == before + 1;
}

// Turns a ring so that the middle of its first wall stands over the ball's
// line, and stops it there.
void putAWallOverTheBall(rt::SceneObject& ring) { ASSERT_TRUE(test::putAWallOverTheBall(ring)); }

TEST(Ball, EachTapPassesExactlyOneRingAndTheProgressStepsToOneHundred) {
  test::PlayWorld p(1);
  p.ui().circleCount = 11;
  BallController& ball = p.startPlay();
  p.openEveryRing();
  std::vector<int> progress;
  for (int ring = 0; ring < 11; ++ring) {
    ASSERT_TRUE(passOneRing(p, ball)) << "ring " << ring;
    p.openEveryRing();  // rings built on the way up have walls too
    progress.push_back(int(ball.prcntage));
    // The eleventh ring is the top of the tower, so there is no next ring to be below. Rings stand
    // 1.8 apart, which makes 1.8 above the passed ring the height of the next.
    if (ring < 10) {
      // Back at rest on the ring just passed, below the next one.
      float y = ball.transform().position().y;
      auto rings = p.rings();
      EXPECT_GT(y, rings[size_t(ring)]->transform().position().y) << ring;
      EXPECT_LT(y, rings[size_t(ring)]->transform().position().y + 1.8f) << ring;
    }
  }
  // The fraction is cut off, not rounded: 7 of 11 rings is 63.6 and reads 63, and 10 of 11 is 90.9
  // and reads 90. Only the last pass gives 100.
  EXPECT_EQ(progress, (std::vector<int>{9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 100}));
  EXPECT_LE(int(p.rings().size()), 11) << "never more rings than the level has";
}

TEST(Ball, NewRingsGoNineAboveThePlatformPassed) {
  test::PlayWorld p(1);
  BallController& ball = p.startPlay();
  p.openEveryRing();
  ASSERT_TRUE(passOneRing(p, ball));
  auto rings = p.rings();
  // Five rings stand at the start and one pass adds a sixth. Five gaps of 1.8 put it 9 above the
  // lowest ring.
  ASSERT_EQ(rings.size(), 6u);
  EXPECT_NEAR(rings[5]->transform().position().y, rings[0]->transform().position().y + 9.0f, 1e-4f);
  EXPECT_EQ(ball.tempInt, 6);
}

TEST(Ball, ATapUnderAClosedSectorKillsTheBallOnce) {
  test::PlayWorld p(1);
  BallController& ball = p.startPlay();
  putAWallOverTheBall(*p.rings()[0]);
  p.jump();
  ASSERT_TRUE(p.runUntil([&] { return ball.isOver; }, 60));
  EXPECT_FALSE(ball.body()->activeSelf());
  // Runs on well past the death, so that a repeated game over would have time to log a second
  // LevelFails event.
  p.frames(60);
  int fails = 0;
  for (auto& e : p.analytics.events) fails += e == "LevelFails";
  EXPECT_EQ(fails, 1) << "game over is called once";
  EXPECT_EQ(ball.hitCount, 0);
}

TEST(Ball, TiersFollowThePaceMeter) {
  struct Case {
    float meter;
    int tier;
  };
  // The values sit on the edges of the tiers: 4 already counts as tier 2, exactly 7 scores
  // nothing, the smallest step above 7 is tier 3, and 12 is tier 4. At level 3 a meter of 4
  // therefore pays 3 * 2 = 6 points, and only tier 4 lights the aura.
  for (Case c : {Case{3.99f, 0}, Case{4.0f, 2}, Case{7.0f, 0}, Case{7.000001f, 3}, Case{11.9f, 3},
                 Case{12.0f, 4}}) {
    test::PlayWorld p(3);
    BallController& ball = p.startPlay();
    UIManager::currentScore = 0;
    ball.scrInt = c.meter;
    ball.scoreCheck(ball.object());
    EXPECT_EQ(UIManager::currentScore, 3 * c.tier) << c.meter;
    EXPECT_EQ(ball.auraOn(), c.tier == 4) << c.meter;
    EXPECT_EQ(p.prefs().getInt(keys::kHighScore), UIManager::currentScore);
  }
  // Static state would otherwise carry the last case's 12 points into whichever test runs next in
  // this process.
  UIManager::currentScore = 0;
}

TEST(Ball, AFastPaceEarnsTheAuraAndTheSecondAuraUnlocksBall20) {
  test::PlayWorld p(1);
  p.ui().circleCount = 11;
  BallController& ball = p.startPlay();
  p.openEveryRing();
  int auras = 0;
  bool wasOn = false;
  // Ten tries on an eleven-ring tower leave the last ring unpassed, so the end of the level never
  // interferes.
  for (int ring = 0; ring < 10 && auras < 2; ++ring) {
    int before = ball.hitCount;
    // Jumps again as soon as a pass is counted, without the settling wait of passOneRing, because
    // the aura depends on a fast pace.
    p.jump();
    ASSERT_TRUE(p.runUntil([&] { return ball.hitCount == before + 1; }, 120));
    p.openEveryRing();
    // Counts only the change from off to on, so an aura that lasts over several rings is counted
    // once.
    if (ball.auraOn() && !wasOn) ++auras;
    wasOn = ball.auraOn();
    // End the aura at once so the next fast passes can earn another.
    if (ball.auraOn()) {
      ball.boostFloat = 0;
      p.frames(2);
      wasOn = false;
    }
  }
  EXPECT_EQ(ball.bstInt, 2);
  EXPECT_EQ(p.prefs().getString("ball20"), "isAvailable");
}

TEST(Ball, AWallHitInAuraBreaksThroughInSlowMotion) {
  test::PlayWorld p(1);
  BallController& ball = p.startPlay();
  ball.aura()->setActive(true);
  putAWallOverTheBall(*p.rings()[0]);
  p.jump();
  ASSERT_TRUE(p.runUntil([&] { return p.world->time().timeScale < 1.0f; }, 60));
  EXPECT_FALSE(ball.isOver);
  // Both clocks shrink by the same factor: the physics step goes from 0.02 to 0.02 * 0.2 = 0.004,
  // so there are as many steps per frame as before.
  EXPECT_FLOAT_EQ(p.world->time().timeScale, 0.2f);
  EXPECT_FLOAT_EQ(p.world->time().fixedDeltaTime, 0.004f);
  int slowFrames = 0;
  // Frames are counted in real time, unaffected by the time scale: 75 frames at 60 a second is
  // 1.25 seconds. The limit of 200 keeps the loop finite if normal speed never returns.
  while (p.world->time().timeScale < 1.0f && slowFrames < 200) {
    p.world->frame();
    ++slowFrames;
  }
  EXPECT_NEAR(slowFrames, 75, 2) << "1.25 real seconds";
  EXPECT_FLOAT_EQ(p.world->time().fixedDeltaTime, 0.02f);
  EXPECT_FALSE(ball.auraOn());
}

TEST(Ball, ASpikeAbsorbsTheAuraOrKills) {
  for (bool aura : {true, false}) {
    test::PlayWorld p(1);
    BallController& ball = p.startPlay();
    if (aura) ball.aura()->setActive(true);
    // A spike with a touching part right at the ball.
    rt::SceneObject* spike = p.world->instantiate("spikeParent", ball.transform().position());
    ASSERT_NE(spike, nullptr);
    rt::SceneObject* part = nullptr;
    // Picks a touching part below the new spike, skipping parent objects and spikes that belong to
    // the tower. Moving that part onto the ball forces the contact without waiting for the spike
    // to turn.
    for (auto* s : p.world->findObjectsOfType<spikeRotate>())
      if (!s->isParent && s->object().isChildOf(*spike)) part = &s->object();
    ASSERT_NE(part, nullptr);
    part->transform().setPosition(ball.transform().position());
    p.frames(5);
    if (aura) {
      EXPECT_FALSE(ball.isOver);
      EXPECT_FALSE(ball.auraOn());
      EXPECT_FALSE(part->activeSelf());
    } else {
      EXPECT_TRUE(ball.isOver);
      EXPECT_FALSE(ball.body()->activeSelf());
    }
  }
}

// Follows the ending in order, each wait relying on the one before: the last pass brings 100
// percent, the level is marked clear, the platforms become triggers, the rings vanish, and the
// landing switches on a child of the camera. By then the ball has no rigid body left.
TEST(Ball, TheEndSequenceShattersTheTowerAndLandsOnTheBase) {
  test::PlayWorld p(1);
  p.ui().circleCount = 5;  // the five bottom rings are the whole tower
  BallController& ball = p.startPlay();
  p.openEveryRing();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(passOneRing(p, ball)) << i;
  EXPECT_EQ(ball.prcntage, 100);
  EXPECT_TRUE(p.ui().canTap);
  ASSERT_TRUE(p.runUntil([&] { return p.ui().isLevelClear; }, 120));
  p.frames(2);
  for (rt::SceneObject* ring : p.rings()) {
    auto* c = ring->child(0)->getComponent<rt::MeshCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isTrigger() && c->convex()) << "platforms are triggers again";
  }
  ASSERT_TRUE(p.runUntil([&] { return p.rings().empty(); }, 400)) << "every ring shattered";
  ASSERT_TRUE(p.runUntil([&] { return p.camera().object().child(3)->activeSelf(); }, 400))
      << "the landing on the base platform ends the level";
  EXPECT_EQ(ball.object().getComponent<rt::RigidBody>(), nullptr);
}

TEST(Ball, TheCameraHoldsOnBouncesAndClimbsAfterPasses) {
  test::PlayWorld p(1);
  BallController& ball = p.startPlay();
  p.openEveryRing();
  p.frames(30);
  EXPECT_FALSE(p.camera().canFollow);
  rt::Vec3 still = p.camera().transform().position();
  p.frames(20);
  // Compared exactly, not within a tolerance: while the ball only bounces, the camera must not
  // drift at all.
  EXPECT_EQ(p.camera().transform().position(), still);
  int before = ball.hitCount;
  p.jump();
  ASSERT_TRUE(p.runUntil([&] { return ball.hitCount == before + 1; }, 120));
  EXPECT_GT(p.camera().transform().position().y, still.y + 0.3f);
}

// Covers both ways a coin can end, reaching the counter or being cut off in flight by a scene
// reload. Either must add the same 5 to the saved total, once.
TEST(Coins, ACoinPaysItsValueOnArrivalOrWhenTheSceneUnloads) {
  for (bool reloadFirst : {false, true}) {
    test::PlayWorld p(1);
    p.frames(2);
    int before = p.prefs().getInt(keys::kCoin);
    rt::SceneObject* coin = p.world->instantiate("coin");
    ASSERT_NE(coin, nullptr);
    if (rt::SceneObject* front = p.world->find("frontCanvas")) coin->setParent(front, false);
    auto* mover = coin->getComponent<coinMover>();
    mover->increaseValues = 5;
    mover->moveSpeed = 40;
    mover->rbWait = 0.3f;
    if (reloadFirst) {
      p.frames(3);
      p.world->reloadActiveScene();
      p.frames(1);
    } else {
      // The Ref turns false when the coin is destroyed, whereas the raw pointer would dangle, so
      // the wait must go through it.
      rt::Ref<rt::SceneObject> ref(coin);
      ASSERT_TRUE(p.runUntil([&] { return !ref; }, 600)) << "the coin reaches the counter";
    }
    EXPECT_EQ(p.prefs().getInt(keys::kCoin), before + 5) << reloadFirst;
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(Ball, AJumpThatNeitherPassesNorKillsGivesTheBallItsShapeBack) {
  test::PlayWorld p(1);
  BallController& ball = p.startPlay();
  p.jump();
  // Confirms that the jump really changed the collider; otherwise the rest-shape checks below
  // would pass without proving anything.
  ASSERT_FLOAT_EQ(ball.sphere()->radius(), BallController::kJumpRadius);
  // Stopped in the air by a graze that counted as nothing: the ball falls.
  ball.rigidBody()->setVelocity({0, -1, 0});
  p.frames(1);
  EXPECT_FLOAT_EQ(ball.sphere()->radius(), BallController::kRestRadius);
  EXPECT_EQ(ball.sphere()->center(), BallController::kRestCenter);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// A shattered ring's quarters fly apart outward, each toward its own
// diagonal, while they fall: half a second on, each is clear of the ring it
// was (its middle farther from the tower's axis than the ring's outer edge).
TEST(Ball, AShatteredRingsQuartersFlyOutwardEachTowardItsOwnCorner) {
  test::PlayWorld p(1);
  p.frames(2);
  rt::SceneObject* ring = p.rings()[2];
  rt::Vec3 at = ring->transform().position();
  rt::SceneObject* broken = p.world->instantiate("broken", at);
  ASSERT_NE(broken, nullptr);
  broken->transform().setLocalScale({135, 160, 135});
  p.frames(30);  // half a second
  // Pieces 0 to 3 are pushed toward (-x, -z), (+x, -z), (+x, +z), (-x, +z).
  const float signX[4] = {-1, 1, 1, -1}, signZ[4] = {-1, -1, 1, 1};
  constexpr float kRingOuterRadius = 1.95f;
  // The pieces are told apart by child index alone, so their order in the prefab must match the
  // sign tables above.
  ASSERT_GE(broken->childCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    rt::SceneObject* quarter = broken->child(i);
    auto* look = quarter->getComponent<rt::MeshRenderer>();
    ASSERT_TRUE(look && look->mesh) << i;
    rt::Vec3 middle{};
    // Averages the vertices in local space and transforms the result once. An affine transform
    // maps an average to the average of the transformed points, so this equals the middle in world
    // space.
    for (rt::Vec3 v : look->mesh->positions) middle += v;
    middle = quarter->transform().localToWorld().transformPoint(
        middle * (1.0f / float(look->mesh->positions.size())));
    // Height is left out because the quarters are falling. A middle 1.5 out along both x and z
    // gives about 2.12, which is beyond the outer edge of 1.95.
    float out = std::hypot(middle.x - at.x, middle.z - at.z);
    EXPECT_GT(out, kRingOuterRadius) << "quarter " << i;
    // Multiplying by the expected sign makes a correct offset positive in every corner: quarter 1
    // needs x above and z below the ring's centre.
    EXPECT_GT((middle.x - at.x) * signX[i], 0) << "quarter " << i;
    EXPECT_GT((middle.z - at.z) * signZ[i], 0) << "quarter " << i;
  }
}

}  // namespace
}  // namespace game
