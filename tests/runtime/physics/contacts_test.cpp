// Contact and trigger events: what the ball feels when it lands on, passes
// through and hits ring pieces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "tests/support/case_names.h"

namespace rt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ContactTest = PhysicsFixture;

// The matcher compares the whole log in order, so a second landing or a stray trigger event would
// fail the test as surely as a missing one.
TEST_F(ContactTest, DroppedBallLandsOnceOnSolidRingAndRestsOnIt) {
  // Turned so the ball lands inside one of the ring's parts: on the seam
  // between two parts a free ball would slowly roll off (the ball of the game
  // is held on its line).
  makePlatform("platform", 0, /*trigger=*/false, /*convex=*/false)
      .transform()
      .setRotation(Quat::euler(0, 7.5f, 0));
  SceneObject& ball = makeBall("ball", 2.0f);
  frames(240);
  // The platform was made first, so it hears of the pair first.
  EXPECT_THAT(events(), ElementsAre("platform:collision:ball", "ball:collision:platform"));
  EXPECT_NEAR(ball.transform().position().y, kThickness / 2 + 0.4f, 0.01f);
  EXPECT_LT(ball.getComponent<RigidBody>()->velocity().length(), 0.05f);
  // A resting contact sends no further events, yet the pair still counts as touching.
  EXPECT_EQ(physics.stats().touchingPairs, 1);
}

// The ball starts below the ring, flies up through it while it is a trigger, and falls back onto
// it after the exit handler has made it solid. The same collider thus gives enter and exit on the
// way up and a collision on the way down.
TEST_F(ContactTest, RisingBallEntersAndLeavesConvexTriggerThenLandsOnceItIsSolid) {
  SceneObject& platform = makePlatform("platform", 0, /*trigger=*/true, /*convex=*/true);
  SceneObject& ball = makeBall("ball", -1.0f, 0.3f);
  ball.getComponent<RigidBody>()->setVelocity({0, 9, 0});
  float bottomAtExit = -100;
  // Runs while the exit event is being delivered, so the ring changes kind in the middle of the
  // physics work. The height is noted first, to show where the ball was at that moment.
  ball.getComponent<ContactLog>()->onExit = [&](Collider& other) {
    bottomAtExit = ball.transform().position().y - 0.3f;
    // What the game does once the ball is through: the ring becomes solid.
    auto& ring = *other.object().getComponent<MeshCollider>();
    // The trigger flag goes first, so the mesh is at no point a trigger and non-convex at once.
    ring.setTrigger(false);
    ring.setConvex(false);
  };
  frames(300);
  EXPECT_THAT(events(), ElementsAre("platform:enter:ball", "ball:enter:platform",
                                    "platform:exit:ball", "ball:exit:platform",
                                    "platform:collision:ball", "ball:collision:platform"));
  // The ball's lowest point has to be above the ring's top face when the exit comes; sooner, and
  // the ring would turn solid around the ball.
  EXPECT_GT(bottomAtExit, kThickness / 2) << "left while still overlapping the platform";
  const ContactRecord* entered = find("ball:enter:platform");
  ASSERT_NE(entered, nullptr);
  // The entry must be reported while the ball's lowest point is still below the top face, not
  // after the ball is through.
  EXPECT_LT(entered->position.y - 0.3f, kThickness / 2);
  EXPECT_NEAR(ball.transform().position().y, kThickness / 2 + 0.3f, 0.01f);
  (void)platform;
}

// The game's jump: a tiny collider high on the ball while it passes a ring,
// the full one again 0.02 s after; the ring turns solid behind the ball. The
// ball object has the game's scale, 0.45, so its colliders are that size.
class Jumper : public Behaviour {
 public:
  // With the scale of 0.45 the collider becomes a sphere of radius 0.036 centred 0.18 above the
  // origin, so its bottom is 0.144 above the origin.
  void jump() {
    auto& c = *getComponent<SphereCollider>();
    c.setCenter({0, 0.4f, 0});
    c.setRadius(0.08f);
    getComponent<RigidBody>()->setVelocity({0, 11, 0});
  }
  // Back to a radius of 0.18 centred 0.045 below the origin: the bottom is now 0.225 below it,
  // 0.369 lower than the small collider's.
  void restore() {
    auto& c = *getComponent<SphereCollider>();
    c.setCenter({0, -0.1f, 0});
    c.setRadius(0.4f);
  }

 private:
  template <class T>
  T* getComponent() const {
    return object().getComponent<T>();
  }
};

// Plays one whole jump: the ball settles on the lower ring, shrinks its collider, rises through
// the upper ring, turns it solid on the way out, grows back and lands on it.
TEST_F(ContactTest, GameJumpPassesTheNextRingAndLandsOnIt) {
  makePlatform("ring0", 0, false, false);
  SceneObject& ring1 = makePlatform("ring1", 1.8f, true, true);
  SceneObject& ball = makeBall("ball", 0.5f);
  ball.transform().setLocalScale({0.45f, 0.45f, 0.45f});
  // Together with the fixture's radius, this is the same shape that restore brings back, so the
  // ball rests at the same height before and after the jump.
  ball.getComponent<SphereCollider>()->setCenter({0, -0.1f, 0});
  ball.getComponent<RigidBody>()->setMass(1.25f);
  // Sideways movement and turning are frozen and y is left free, so the ball keeps to its vertical
  // line and can't roll off a ring.
  ball.getComponent<RigidBody>()->setConstraints(RigidBodyConstraints::FreezePositionX |
                                                 RigidBodyConstraints::FreezePositionZ |
                                                 RigidBodyConstraints::FreezeRotation);
  Jumper& jumper = ball.addComponent<Jumper>();
  ball.getComponent<ContactLog>()->onExit = [&](Collider& other) {
    auto& ring = *other.object().getComponent<MeshCollider>();
    ring.setTrigger(false);
    ring.setConvex(false);
    // The delay matters because the small collider leaves the ring well before the full one would:
    // growing back inside this handler would put the larger sphere into a ring that has just
    // turned solid.
    jumper.invoke(&Jumper::restore, 0.02f);
  };
  frames(90);
  // Fatal, because the jump below makes sense only from rest on the lower ring.
  ASSERT_THAT(events(), ElementsAre("ring0:collision:ball", "ball:collision:ring0"));
  // Resting: the collider's bottom (0.45 * (0.1 + 0.4) below the origin) on the top.
  const float ballBottom = 0.45f * 0.5f;
  EXPECT_NEAR(ball.transform().position().y, kThickness / 2 + ballBottom, 0.01f);
  // Drops the first landing, so the next check covers the jump alone.
  log.clear();

  jumper.jump();
  frames(240);
  EXPECT_THAT(events(),
              ElementsAre("ring1:enter:ball", "ball:enter:ring1", "ring1:exit:ball",
                          "ball:exit:ring1", "ring1:collision:ball", "ball:collision:ring1"));
  EXPECT_NEAR(ball.transform().position().y, 1.8f + kThickness / 2 + ballBottom, 0.01f);
  EXPECT_FALSE(ring1.getComponent<MeshCollider>()->isTrigger());
}

struct FastBallCase {
  float radius;
  float speed;
};

// "radius 0.08 m at 20 m per s"
void PrintTo(const FastBallCase& c, std::ostream* os) {
  *os << "radius " << c.radius << " m at " << c.speed << " m per s";
}

class FastBallTest : public PhysicsFixture, public ::testing::WithParamInterface<FastBallCase> {};

// A ball flies straight at a wall whose near face is at z = -0.1. In 1/60 s a speed of 40 covers
// 0.67, more than the wall (0.2) and the small ball (0.16) together, so looking at end positions
// alone could miss the hit; continuous collision has to catch it.
TEST_P(FastBallTest, NeverPassesThroughAThinWall) {
  const FastBallCase c = GetParam();
  SceneObject& wall = world.createObject("wall");
  wall.addComponent<MeshCollider>().setMesh(makeBox({3, 3, 0.2f}));
  wall.addComponent<ContactLog>(&log, &frame);
  SceneObject& ball = world.createObject("ball");
  ball.transform().setPosition({0, 0, -4});
  ball.addComponent<SphereCollider>().setRadius(c.radius);
  auto& body = ball.addComponent<RigidBody>();
  // Without gravity the path stays level and meets the wall at its middle.
  body.setUseGravity(false);
  body.setContinuousCollision(true);
  body.setVelocity({0, 0, c.speed});
  ball.addComponent<ContactLog>(&log, &frame);
  float frontMost = -100;
  // The furthest point is taken after every frame, because a ball that went through and came back
  // would look fine at the end.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    frontMost = std::max(frontMost, ball.transform().position().z + c.radius);
  }
  // The front of the ball may sink into the wall by the sweep's inset, never through.
  EXPECT_LT(frontMost, -0.1f + 0.02f);
  EXPECT_THAT(events(), ElementsAre("wall:collision:ball", "ball:collision:wall"));
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastBallTest,
                         ::testing::Values(FastBallCase{0.08f, 20}, FastBallCase{0.08f, 40},
                                           FastBallCase{0.4f, 20}),
                         ::test::PrintedName());

// A wall and a small fast ball flying at it, shared by the tests for ignored pairs. The pointers
// are null until build has run, so a test calls it first; the world owns both objects.
struct WallRun : PhysicsFixture {
  SceneObject* wall = nullptr;
  SceneObject* ball = nullptr;
  // The wall is made before the ball, which puts its line first in the expected events.
  void build(float speed) {
    wall = &world.createObject("wall");
    wall->addComponent<MeshCollider>().setMesh(makeBox({3, 3, 0.2f}));
    wall->addComponent<ContactLog>(&log, &frame);
    ball = &world.createObject("ball");
    ball->transform().setPosition({0, 0, -4});
    ball->addComponent<SphereCollider>().setRadius(0.08f);
    auto& body = ball->addComponent<RigidBody>();
    body.setUseGravity(false);
    body.setContinuousCollision(true);
    body.setVelocity({0, 0, speed});
    ball->addComponent<ContactLog>(&log, &frame);
  }
};

TEST_F(WallRun, IgnoredPairPassesThroughWithoutEvents) {
  build(20);
  physics.ignoreCollision(*ball->getComponent<Collider>(), *wall->getComponent<Collider>());
  // Asked with the two colliders swapped: ignoring belongs to the pair, whichever is named first.
  EXPECT_TRUE(physics.isIgnoringCollision(*wall->getComponent<Collider>(),
                                          *ball->getComponent<Collider>()));
  // Thirty frames of 1/60 s at speed 20 cover 10 units, from -4 to about 6, well beyond the 2
  // checked below.
  frames(30);
  EXPECT_GT(ball->transform().position().z, 2.0f);
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(WallRun, WallIgnoredOnImpactLetsTheBallOnThroughForGood) {
  // The aura: on hitting a wall the game ignores it and sends the ball on.
  build(5);
  // Acts from inside the collision event. Both objects still hear of this one impact, but the pair
  // makes no contact after it.
  ball->getComponent<ContactLog>()->onCollision = [&](Collider& other) {
    physics.ignoreCollision(*ball->getComponent<Collider>(), other);
    ball->getComponent<RigidBody>()->setVelocity({0, 0, 5});
  };
  frames(120);
  EXPECT_THAT(events(), ElementsAre("wall:collision:ball", "ball:collision:wall"));
  EXPECT_GT(ball->transform().position().z, 1.0f);
  // Turned back toward the wall, it still passes.
  ball->getComponent<RigidBody>()->setVelocity({0, 0, -20});
  frames(60);
  EXPECT_LT(ball->transform().position().z, -1.0f);
  // Still the two events of the first impact: the way back through the wall added none.
  EXPECT_EQ(log.size(), 2u);

  // Once no longer ignored the wall stops it again.
  ball->getComponent<ContactLog>()->onCollision = nullptr;
  // Passing false ends the ignoring. The handler was cleared before this, or it would ignore the
  // wall again at the next hit.
  physics.ignoreCollision(*ball->getComponent<Collider>(), *wall->getComponent<Collider>(), false);
  ball->getComponent<RigidBody>()->setVelocity({0, 0, 20});
  frames(60);
  EXPECT_LT(ball->transform().position().z, -0.1f);
  // One more impact, heard by both sides, brings the count from 2 to 4.
  EXPECT_EQ(log.size(), 4u);
}

// Switches the upper ring off, lets the ball fall to a second ring 3 below, then switches it on
// and drops the ball again. Both ways of switching off must take the ring out of the physics and
// bring it back whole.
TEST_F(ContactTest, DisabledOrInactiveRingLetsTheBallFallThroughAndBackAgain) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&, bool)> setOn;
  };
  const Case cases[] = {
      {"collider enabled",
       [](SceneObject& o, bool on) { o.getComponent<Collider>()->setEnabled(on); }},
      {"object active", [](SceneObject& o, bool on) { o.setActive(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A world per case, apart from the fixture's, so nothing is left over from the case before.
    World w;
    SceneObject& ring = w.createObject("ring");
    ring.addComponent<MeshCollider>().setMesh(
        makeAnnulusSector(kInner, kOuter, kThickness, 0, 360, 24));
    SceneObject& lower = w.createObject("lower");
    lower.transform().setPosition({0, -3, 0});
    lower.addComponent<MeshCollider>().setMesh(
        makeAnnulusSector(kInner, kOuter, kThickness, 0, 360, 24));
    SceneObject& ball = w.createObject("ball");
    ball.transform().setPosition({0, 1, -1.2f});
    ball.addComponent<SphereCollider>().setRadius(0.3f);
    ball.addComponent<RigidBody>();
    // Switched off before the first frame, so the ball never touches the upper ring in this half.
    c.setOn(ring, false);
    for (int i = 0; i < 120; ++i) w.frame();
    EXPECT_NEAR(ball.transform().position().y, -3 + kThickness / 2 + 0.3f, 0.01f);
    // Back on, it holds a ball dropped on it again.
    c.setOn(ring, true);
    // The ball was at rest on the lower ring, so this is a fresh drop from the first height.
    ball.transform().setPosition({0, 1, -1.2f});
    for (int i = 0; i < 120; ++i) w.frame();
    EXPECT_NEAR(ball.transform().position().y, kThickness / 2 + 0.3f, 0.01f);
  }
}

// Handlers that change the world while events are being delivered.
TEST_F(ContactTest, HandlersMayDestroyReshapeOrAddBodiesDuringEvents) {
  struct Case {
    const char* name;
    std::function<void(World&, SceneObject& ball, Collider& other)> act;
    std::function<void(World&, SceneObject* ball, SceneObject* platform)> check;
  };
  const Case cases[] = {
      {"destroy the other object",
       [](World& w, SceneObject&, Collider& other) { w.destroy(other.object()); },
       [](World&, SceneObject* ball, SceneObject* platform) {
         EXPECT_EQ(platform, nullptr);
         ASSERT_NE(ball, nullptr);
         EXPECT_LT(ball->transform().position().y, -1.0f) << "the ball falls on once it is gone";
       }},
      {"destroy its own object", [](World& w, SceneObject& ball, Collider&) { w.destroy(ball); },
       [](World&, SceneObject* ball, SceneObject* platform) {
         EXPECT_EQ(ball, nullptr);
         EXPECT_NE(platform, nullptr);
       }},
      {"destroy the other collider",
       [](World& w, SceneObject&, Collider& other) { w.destroy(other); },
       [](World&, SceneObject* ball, SceneObject* platform) {
         ASSERT_NE(platform, nullptr);
         EXPECT_EQ(platform->getComponent<Collider>(), nullptr);
         EXPECT_LT(ball->transform().position().y, -1.0f);
       }},
      {"give the other a body",
       [](World&, SceneObject&, Collider& other) { other.object().addComponent<RigidBody>(); },
       [](World&, SceneObject* ball, SceneObject* platform) {
         ASSERT_NE(platform, nullptr);
         EXPECT_LT(platform->transform().position().y, -1.0f) << "the platform falls as debris";
         EXPECT_LT(ball->transform().position().y, -1.0f);
       }},
      {"turn the other into a trigger",
       [](World&, SceneObject&, Collider& other) { other.setTrigger(true); },
       [](World&, SceneObject* ball, SceneObject*) {
         EXPECT_LT(ball->transform().position().y, -1.0f);
       }},
      {"reload the scene", [](World& w, SceneObject&, Collider&) { w.loadScene(0); },
       [](World& w, SceneObject* ball, SceneObject* platform) {
         EXPECT_EQ(ball, nullptr);
         EXPECT_EQ(platform, nullptr);
         EXPECT_EQ(w.objectCount(), 0u);
       }},
      // A misuse during the frame (debug builds stop there): where the
      // process goes on, the reload waits for the end of the frame.
      {"reload the scene at once",
       [](World& w, SceneObject&, Collider&) {
         w.setStopOnMisuse(false);
         w.log().setEchoToStderr(false);
         w.loadSceneNow(0);
       },
       [](World& w, SceneObject* ball, SceneObject* platform) {
         EXPECT_EQ(ball, nullptr);
         EXPECT_EQ(platform, nullptr);
         EXPECT_EQ(w.objectCount(), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactTimeline timeline;
    int f = 0;
    World w;
    w.registerScene(0, "empty", [](World&) {});
    SceneObject& platform = w.createObject("platform");
    platform.addComponent<MeshCollider>().setMesh(
        makeAnnulusSector(kInner, kOuter, kThickness, 0, 360, 24));
    platform.addComponent<ContactLog>(&timeline, &f);
    SceneObject& ball = w.createObject("ball");
    ball.transform().setPosition({0, 1, -1.2f});
    ball.addComponent<SphereCollider>().setRadius(0.3f);
    ball.addComponent<RigidBody>();
    auto& handler = ball.addComponent<ContactLog>(&timeline, &f);
    bool acted = false;
    handler.onCollision = [&](Collider& other) {
      if (acted) return;
      acted = true;
      c.act(w, ball, other);
    };
    Ref<SceneObject> ballRef(ball), platformRef(platform);
    for (; f < 150; ++f) w.frame();
    EXPECT_TRUE(acted);
    c.check(w, ballRef.get(), platformRef.get());
  }
}

TEST_F(ContactTest, TriggerHearsBodiesWithoutBehavioursPassThrough) {
  // Falling pieces have no behaviours; the ring's trigger still hears them.
  makePlatform("platform", 0, /*trigger=*/true, /*convex=*/true);
  for (int i = 0; i < 3; ++i) {
    SceneObject& piece = world.createObject("piece" + std::to_string(i));
    // Steps of 0.5 in height let one piece leave before the next arrives, which gives the strict
    // enter and exit order below. Steps of 0.3 in x keep the pieces, 0.1 across, off each other.
    piece.transform().setPosition({0.3f * float(i), 1.0f + 0.5f * float(i), -1.2f});
    piece.addComponent<SphereCollider>().setRadius(0.05f);
    piece.addComponent<RigidBody>();
  }
  frames(90);
  EXPECT_THAT(events(),
              ElementsAre("platform:enter:piece0", "platform:exit:piece0", "platform:enter:piece1",
                          "platform:exit:piece1", "platform:enter:piece2", "platform:exit:piece2"));
}

TEST_F(ContactTest, TouchingPairsOfADestroyedColliderEndWithoutEvents) {
  SceneObject& zone = world.createObject("zone");
  zone.addComponent<MeshCollider>().setMesh(makeBox({2, 2, 2}));
  zone.getComponent<MeshCollider>()->setTrigger(true);
  zone.addComponent<ContactLog>(&log, &frame);
  SceneObject& ball = makeBall("ball", 0);
  // Placed at the centre of the box, with gravity off below, so the ball overlaps the trigger from
  // the first step and stays there.
  ball.transform().setPosition({0, 0, 0});
  ball.getComponent<RigidBody>()->setUseGravity(false);
  frames(3);
  ASSERT_THAT(events(), ElementsAre("zone:enter:ball", "ball:enter:zone"));
  world.destroy(zone);
  frames(3);
  EXPECT_EQ(log.size(), 2u) << "no exit for a trigger that is gone";
  // The pair must go even though no exit is sent; left behind, it would refer to a destroyed
  // collider.
  EXPECT_EQ(physics.stats().touchingPairs, 0);
}

}  // namespace
}  // namespace rt::test

namespace rt::test {
namespace {

// A small, fast body crosses a thin trigger between two steps: the crossing
// still counts (a jump sped up by a bounce, a break through a wall).
class FastTriggerTest : public PhysicsFixture, public ::testing::WithParamInterface<float> {};

TEST_P(FastTriggerTest, ASmallFastBodyCrossingATriggerWithinOneStepEntersAndLeaves) {
  makePlatform("platform", 0, /*trigger=*/true, /*convex=*/true);
  // Eight bodies around the ring, each starting a little lower: between
  // them they meet the trigger at every phase of a step.
  const int kBodies = 8;
  for (int k = 0; k < kBodies; ++k) {
    std::string name = "ball" + std::to_string(k);
    SceneObject& ball = makeBall(name, -0.6f - 0.05f * float(k) / kBodies * GetParam(), 0.028f);
    float angle = float(k) * 45.0f * kDegToRad;
    ball.transform().setPosition({1.2f * std::sin(angle), ball.transform().position().y,
                                  1.2f * std::cos(angle)});
    ball.getComponent<RigidBody>()->setUseGravity(false);
    ball.getComponent<RigidBody>()->setVelocity({0, GetParam(), 0});
  }
  frames(40);
  for (int k = 0; k < kBodies; ++k) {
    std::string name = "ball" + std::to_string(k);
    EXPECT_NE(find(name + ":enter:platform"), nullptr) << name << " at " << GetParam() << " m/s";
    EXPECT_NE(find(name + ":exit:platform"), nullptr) << name << " at " << GetParam() << " m/s";
  }
}
INSTANTIATE_TEST_SUITE_P(Speeds, FastTriggerTest, ::testing::Values(9.0f, 14.8f, 20.0f, 30.0f),
                         [](const ::testing::TestParamInfo<float>& speed) {
                           return ::test::caseName(::testing::PrintToString(speed.param) +
                                                   " m per s");
                         });

// A step that starts with the body closer to the trigger than the hold
// distance, but not touching it, still tests the way through: a jump's small
// probe a millimetre under a platform crosses the whole platform in that step.
TEST_F(ContactTest, ABodyStartingJustUnderAThinTriggerEntersAndLeavesIt) {
  makePlatform("platform", 0, /*trigger=*/true, /*convex=*/true);
  constexpr float kRadius = 0.036f, kSpeed = 15.0f;        // 0.3 m a step: over it in one
  constexpr float kHullTop = -0.5f * kThickness - 0.002f;  // the platform's underside
  // Gaps of 0.25 to 4 mm between the body's top and the underside.
  const int kBodies = 16;
  for (int k = 0; k < kBodies; ++k) {
    float gap = 0.00025f * float(k + 1);
    SceneObject& ball = makeBall("ball" + std::to_string(k), kHullTop - kRadius - gap, kRadius);
    float angle = float(k) * (360.0f / kBodies) * kDegToRad;
    ball.transform().setPosition(
        {1.2f * std::sin(angle), ball.transform().position().y, 1.2f * std::cos(angle)});
    ball.getComponent<RigidBody>()->setUseGravity(false);
    ball.getComponent<RigidBody>()->setVelocity({0, kSpeed, 0});
  }
  frames(10);
  for (int k = 0; k < kBodies; ++k) {
    std::string name = "ball" + std::to_string(k);
    EXPECT_NE(find(name + ":enter:platform"), nullptr) << name;
    EXPECT_NE(find(name + ":exit:platform"), nullptr) << name;
  }
}

}  // namespace
}  // namespace rt::test
