// Bodies under forces, constraints, changing time steps and shapes; moving
// kinematic pieces; determinism; 2D bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics_fixture.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/RigidBody2D.h"
#include "tests/support/case_names.h"

namespace rt::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Copies the float's representation with memcpy, which is well defined where a pointer cast would
// not be. Comparing the result is stricter than ==: it also tells -0 from +0.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

using MotionTest = PhysicsFixture;

// Each quantity is read before the step, after it and after one more step, which tells apart what
// waits for a step, what acts at once and what wrongly lasts.
TEST_F(MotionTest, ForcesActForOneStepAndImpulsesAtOnce) {
  SceneObject& o = world.createObject("body");
  o.addComponent<SphereCollider>().setRadius(0.5f);
  auto& body = o.addComponent<RigidBody>();
  body.setMass(2);
  body.setUseGravity(false);
  body.setAngularDrag(0);
  const float dt = 0.02f;
  // One step with nothing applied, so the body has already been simulated when the first force
  // arrives. The next test covers a body that has never been stepped.
  physics.fixedStep(dt);

  body.addForce({10, 0, 0});
  EXPECT_EQ(body.velocity().x, 0) << "a force waits for the step";
  physics.fixedStep(dt);
  // Force over mass times the step: 10 / 2 * 0.02 = 0.1.
  EXPECT_NEAR(body.velocity().x, 10.0f / 2 * dt, 1e-6f);
  physics.fixedStep(dt);
  EXPECT_NEAR(body.velocity().x, 10.0f / 2 * dt, 1e-6f) << "and then it is spent";

  body.addImpulse({0, 4, 0});
  // An impulse is divided by the mass alone, with no time step: 4 / 2 = 2.
  EXPECT_NEAR(body.velocity().y, 2, 1e-6f) << "an impulse changes the velocity now";

  body.addTorque({0, 1, 0});
  EXPECT_EQ(body.angularVelocity().y, 0);
  physics.fixedStep(dt);
  const float spin = body.angularVelocity().y;
  EXPECT_GT(spin, 0);
  physics.fixedStep(dt);
  // Angular drag is zero, so nothing but a torque that still acts could change the spin here.
  EXPECT_NEAR(body.angularVelocity().y, spin, 1e-6f);

  // Off the centre an impulse also turns the body, at once.
  body.setAngularVelocity({});
  // The lever arm crossed with the impulse, (0.5, 0, 0) x (0, 0, 1), is (0, -0.5, 0): the turn is
  // about y and negative, hence the absolute value in the check.
  body.addImpulseAtPosition({0, 0, 1}, body.centerOfMass() + Vec3{0.5f, 0, 0});
  EXPECT_GT(std::fabs(body.angularVelocity().y), 0.1f);
}

// The velocity is read before any step but the spin only after one. The impulse 0.1 off the centre
// gives 0.1 of angular impulse; a solid cube of mass 1 and side 0.2 has an inertia of about
// 0.0067, so the uncapped spin would be near 15, well above the bound of 1.
TEST_F(MotionTest, ImpulseAtAPointBeforeTheFirstStepStillTurnsTheBody) {
  SceneObject& o = world.createObject("piece");
  o.addComponent<BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
  auto& body = o.addComponent<RigidBody>();
  body.setUseGravity(false);
  body.addImpulseAtPosition({0, 1, 0}, {0.1f, 0, 0});
  EXPECT_NEAR(body.velocity().y, 1, 1e-6f);
  physics.fixedStep(0.02f);
  EXPECT_GT(std::fabs(body.angularVelocity().z), 1.0f);
}

TEST_F(MotionTest, FrozenAxesStayStillToTheBitUnderForcesAndContacts) {
  // A slope under the ball pushes it sideways; forces and impulses push too.
  SceneObject& slope = world.createObject("slope");
  slope.transform().setRotation(Quat::euler(0, 20, 30));
  slope.addComponent<MeshCollider>().setMesh(makeBox({4, 0.2f, 4}));
  SceneObject& ball = makeBall("ball", 1.0f, 0.3f);
  ball.transform().setRotation(Quat::euler(10, 20, 30));
  auto& body = *ball.getComponent<RigidBody>();
  // Leaves y as the only free axis, so gravity and the slope can still move the ball up and down
  // while everything sideways or turning must be cancelled.
  body.setConstraints(RigidBodyConstraints::FreezePositionX |
                      RigidBodyConstraints::FreezePositionZ | RigidBodyConstraints::FreezeRotation);
  const Vec3 start = ball.transform().position();
  const Quat turn = ball.transform().rotation();
  float lowest = start.y;
  for (int i = 0; i < 120; ++i) {
    body.addForce({30, 0, -20});
    body.addTorque({5, 5, 5});
    // On six of the 120 frames an off-centre impulse and a direct velocity write also aim at the
    // frozen axes. The write passes the current y velocity back, so the free axis keeps its own
    // motion.
    if (i % 20 == 0) {
      body.addImpulseAtPosition({3, 2, 1}, ball.transform().position() + Vec3{0.3f, 0, 0});
      body.setVelocity({2, body.velocity().y, 3});
    }
    frames(1);
    const Vec3 p = ball.transform().position();
    // Bits rather than a tolerance: a rounding error too small to see in one frame would add up
    // over a long game. ASSERT stops at the first frame that drifts.
    ASSERT_EQ(bits(p.x), bits(start.x)) << "frame " << i;
    ASSERT_EQ(bits(p.z), bits(start.z)) << "frame " << i;
    const Quat q = ball.transform().rotation();
    ASSERT_TRUE(q == turn) << "frame " << i;
    lowest = std::min(lowest, p.y);
  }
  // Without this check a ball that never moved at all would pass the loop above.
  EXPECT_LT(lowest, start.y - 0.3f) << "the free axis still moves";
  // The stored velocity must be zero too, not just the position held, although the loop pushed
  // every frame and wrote 2 into x on some of them.
  EXPECT_EQ(body.velocity().x, 0);
  EXPECT_EQ(body.angularVelocity().length(), 0);

  // Cleared at run time, the same force moves it.
  body.setConstraints(RigidBodyConstraints::None);
  body.setUseGravity(false);
  // Clears the speed left from the fall so that the movement measured next comes from the new
  // force.
  body.setVelocity({});
  body.addForce({30, 0, 0});
  frames(2);
  EXPECT_GT(ball.transform().position().x, start.x);
}

// Turns its object about y by a fixed angle every frame, as rings do.
class Turner : public Behaviour {
 public:
  explicit Turner(float degreesPerFrame) : step_(degreesPerFrame) {}
  void update() override {
    transform().rotate({0, 1, 0}, step_);
    angle += step_;
  }
  // Degrees turned so far, signed and not wrapped at 360. It grows in the same update that turns
  // the object, so it matches the transform whenever it is read.
  float angle = 0;

 private:
  float step_;
};

// The sign of the step decides the outcome: positive turns bring the wall towards the ball,
// negative ones take it away.
struct RotatingWallCase {
  float degreesPerFrame;
  bool hit;
};

void PrintTo(const RotatingWallCase& c, std::ostream* os) {
  *os << c.degreesPerFrame << " degrees a frame";
}

class RotatingWallTest : public PhysicsFixture,
                         public ::testing::WithParamInterface<RotatingWallCase> {};

TEST_P(RotatingWallTest, WallOnATurningRingCollidesWhereItIsDrawn) {
  const RotatingWallCase c = GetParam();
  // tower -> ring (turning) -> wall piece on the sectors from 75 to 105 degrees.
  SceneObject& tower = world.createObject("tower");
  tower.transform().setPosition({0, 5, 0});
  SceneObject& ring = world.createObject("ring", &tower);
  Turner& turner = ring.addComponent<Turner>(c.degreesPerFrame);
  SceneObject& wall = world.createObject("wall", &ring);
  wall.addComponent<MeshCollider>().setMesh(makeAnnulusSector(0.8f, 1.6f, 0.6f, 75, 105, 3));
  wall.addComponent<ContactLog>(&log, &frame);
  // The ball waits on its line at the ring's height, at 180 degrees.
  SceneObject& ball = makeBall("ball", 5, 0.3f);
  ball.getComponent<RigidBody>()->setUseGravity(false);
  // Stays at -1 unless the ball reports a collision, a value the lower bound below would reject.
  float angleAtHit = -1;
  ball.getComponent<ContactLog>()->onCollision = [&](Collider&) { angleAtHit = turner.angle; };
  // Forty frames of 3 degrees make 120. Forwards the leading end goes from 105 to 225, past the
  // ball at 180; backwards the other end goes from 75 to -45, still far from it.
  frames(40);
  if (!c.hit) {
    EXPECT_THAT(events(), IsEmpty());
    return;
  }
  // ElementsAre also fixes the order and the number: one report for each side, the wall's first,
  // and no repeat while the two stay in touch.
  ASSERT_THAT(events(), ElementsAre("wall:collision:ball", "ball:collision:wall"));
  // The wall's leading end (at 105 + angle degrees) reaches a ball of radius
  // 0.3 at radius 1.2 when it is asin(0.3 / 1.2) short of 180 degrees. Physics
  // sees the pose drawn last frame and reports after the step that found the
  // overlap: at most two frames of turning late, never early.
  const float touching = 180.0f - std::asin(0.3f / 1.2f) * kRadToDeg - 105.0f;
  // In numbers: asin(0.25) is about 14.5 degrees, so the touch comes at about 60.5. The ring turns
  // in threes, so 63 and 66 are the angles that fit between the bounds.
  EXPECT_GE(angleAtHit, touching);
  EXPECT_LE(angleAtHit, touching + 2 * c.degreesPerFrame + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Directions, RotatingWallTest,
                         ::testing::Values(RotatingWallCase{3, true}, RotatingWallCase{-3, false}),
                         ::test::PrintedName());

// Frames until a ball dropped from 10 m is below 5 m.
int framesToFall(float timeScale, float fixedStep, double* gameSeconds = nullptr,
                 std::function<void(World&, int)> perFrame = {}) {
  // A world of its own for each call, so runs with different time scales and steps share nothing.
  World w;
  SceneObject& ball = w.createObject("ball");
  ball.transform().setPosition({0, 10, 0});
  ball.addComponent<SphereCollider>().setRadius(0.2f);
  ball.addComponent<RigidBody>();
  w.setTimeScale(timeScale);
  w.setFixedDeltaTime(fixedStep);
  for (int f = 0; f < 10000; ++f) {
    // Runs before the frame it is given the number of, so settings changed at f are in place when
    // frame f starts.
    if (perFrame) perFrame(w, f);
    w.frame();
    if (ball.transform().position().y < 5) {
      if (gameSeconds) *gameSeconds = w.time().time;
      return f + 1;
    }
  }
  // The ball never got below 5 m. Callers must not take this for a count.
  return -1;
}

TEST(TimeScale, SlowMotionMakesAFallTakeFiveTimesTheFrames) {
  const int normal = framesToFall(1, 0.02f);
  ASSERT_GT(normal, 0);
  // 0.004 is 0.02 shrunk by the same 0.2 as time, which keeps the number of steps per frame as at
  // normal speed. With 0.02 left alone, many frames pass without a step, yet the fall must take as
  // long.
  for (float step : {0.004f, 0.02f}) {
    SCOPED_TRACE(step);
    const int slow = framesToFall(0.2f, step);
    EXPECT_NEAR(double(slow) / normal, 5.0, 0.1);
  }
}

TEST(TimeScale, ChangingTheStepMidFallKeepsTheFallsGameTime) {
  double steady = 0, switched = 0;
  framesToFall(1, 0.02f, &steady);
  // Frames 10 to 149 run at a fifth of the speed with a step to match, then both settings go back.
  framesToFall(1, 0.02f, &switched, [](World& w, int f) {
    if (f == 10) {
      w.setTimeScale(0.2f);
      w.setFixedDeltaTime(0.004f);
    }
    if (f == 150) {
      w.setTimeScale(1);
      w.setFixedDeltaTime(0.02f);
    }
  });
  // The tolerance is a little over one 0.02 step: the fall can end a step apart, because the size
  // of the step slightly changes how far semi-implicit Euler drops a body.
  EXPECT_NEAR(switched, steady, 0.025);
}

struct ReshapeCase {
  const char* name;
  // With grow set it must make the two spheres overlap, and without it restore the sizes they
  // started with, since the test expects an enter and then an exit.
  std::function<void(SceneObject& zone, SceneObject& ball, bool grow)> change;
};

void PrintTo(const ReshapeCase& c, std::ostream* os) { *os << c.name; }

class ReshapeTest : public PhysicsFixture, public ::testing::WithParamInterface<ReshapeCase> {};

TEST_P(ReshapeTest, ShapeChangesBetweenStepsTakeEffectAtTheNextStep) {
  // A kinematic trigger sphere 1 m from a resting ball: 0.6 m apart.
  SceneObject& holder = world.createObject("holder");
  SceneObject& zone = world.createObject("zone", &holder);
  auto& trigger = zone.addComponent<SphereCollider>();
  trigger.setRadius(0.3f);
  trigger.setTrigger(true);
  zone.addComponent<ContactLog>(&log, &frame);
  SceneObject& ball = world.createObject("ball");
  ball.transform().setPosition({1, 0, 0});
  ball.addComponent<SphereCollider>().setRadius(0.1f);
  // Without gravity the centres stay 1 m apart, so only the change under test can close or open
  // the gap.
  ball.addComponent<RigidBody>().setUseGravity(false);
  ball.addComponent<ContactLog>(&log, &frame);
  // Steps once while the spheres are apart, so that what follows is a change to shapes the
  // simulation has already seen and not their first appearance.
  physics.fixedStep(0.02f);
  ASSERT_THAT(events(), IsEmpty());

  // The radii must now add up to more than 1 m: 0.95 + 0.1 = 1.05, 1.05 + 0.1 = 1.15 or 0.3 + 0.8
  // = 1.1, depending on the case. The setters themselves report nothing; the next step does.
  GetParam().change(zone, ball, true);
  EXPECT_THAT(events(), IsEmpty());
  physics.fixedStep(0.02f);
  EXPECT_THAT(events(), ElementsAre("zone:enter:ball", "ball:enter:zone"));

  log.clear();
  GetParam().change(zone, ball, false);
  physics.fixedStep(0.02f);
  EXPECT_THAT(events(), ElementsAre("zone:exit:ball", "ball:exit:zone"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReshapeTest,
    ::testing::Values(
        ReshapeCase{"trigger radius",
                    [](SceneObject& zone, SceneObject&, bool grow) {
                      zone.getComponent<SphereCollider>()->setRadius(grow ? 0.95f : 0.3f);
                    }},
        ReshapeCase{
            "parent scale",
            [](SceneObject& zone, SceneObject&, bool grow) {
              // Radius times the largest axis: 0.3 * 3.5 = 1.05.
              zone.parent()->transform().setLocalScale(grow ? Vec3{0.5f, 3.5f, 1} : Vec3{1, 1, 1});
            }},
        ReshapeCase{"ball radius",
                    [](SceneObject&, SceneObject& ball, bool grow) {
                      ball.getComponent<SphereCollider>()->setRadius(grow ? 0.8f : 0.1f);
                    }}),
    [](const auto& testInfo) {
      // GoogleTest accepts only letters, digits and underscores in the names of parameterised
      // cases, so the spaces have to go.
      std::string n = testInfo.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST_F(MotionTest, BodyAddedToAMovingPieceStartsWhereThePieceIs) {
  SceneObject& carrier = world.createObject("carrier");
  SceneObject& piece = world.createObject("piece", &carrier);
  piece.transform().setLocalPosition({0, 3, 1});
  piece.addComponent<BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
  // Moving and turning the parent takes the piece's world pose away from its local one, so a body
  // that started from an outdated or local pose would be found out below.
  for (int i = 0; i < 10; ++i) {
    carrier.transform().translate({0.1f, 0, 0});
    carrier.transform().rotate({0, 1, 0}, 5);
    frames(1);
  }
  const Vec3 where = piece.transform().position();
  auto& body = piece.addComponent<RigidBody>();
  body.addImpulse({0, 0, 0.5f});
  frames(3);
  const Vec3 now = piece.transform().position();
  // The impulse points along world z and gravity along y, so any change in x would mean that the
  // body started somewhere else.
  EXPECT_NEAR(now.x, where.x, 1e-4f);
  EXPECT_GT(now.z, where.z);
  EXPECT_LT(now.y, where.y);
  EXPECT_GT(now.y, where.y - 0.1f);

  // Removed, the piece stays where it is and follows its transform again.
  world.destroy(body);
  frames(1);
  const float stopped = piece.transform().position().y;
  frames(10);
  // Exact equality: gravity would move the piece in ten frames if any trace of the body were still
  // simulated.
  EXPECT_EQ(piece.transform().position().y, stopped);
  EXPECT_EQ(piece.getComponent<Collider>()->attachedRigidBody(), nullptr);
}

TEST_F(MotionTest, FarFallingBodyFliesFreeThenLandsWhereBulletWouldPutIt) {
  // Far above the ring nothing can touch the ball: it leaves the Bullet world
  // and falls on its own, and comes back in time to land.
  makePlatform("platform", 0, false, false).transform().setRotation(Quat::euler(0, 7.5f, 0));
  SceneObject& ball = makeBall("ball", 30, 0.3f);
  ball.getComponent<RigidBody>()->setContinuousCollision(false);
  bool flewFree = false;
  for (int i = 0; i < 400; ++i) {
    frames(1);
    // Latches, because the ball is out of the Bullet world for only part of the fall and has to be
    // back in it to land.
    flewFree = flewFree || physics.stats().bodiesInBulletWorld == 0;
  }
  EXPECT_TRUE(flewFree);
  EXPECT_THAT(events(), ElementsAre("platform:collision:ball", "ball:collision:platform"));
  // At rest the ball's centre lies half the platform's thickness plus its own radius above the
  // platform's centre.
  EXPECT_NEAR(ball.transform().position().y, kThickness / 2 + 0.3f, 0.01f);

  // Free flight is the same semi-implicit Euler as Bullet's: after n steps of
  // dt from rest, y has dropped by g dt^2 n (n + 1) / 2.
  World w;
  SceneObject& stone = w.createObject("stone");
  stone.transform().setPosition({0, 100, 0});
  stone.addComponent<SphereCollider>().setRadius(0.1f);
  stone.addComponent<RigidBody>();
  auto& p = PhysicsSystem::of(w);
  // Fifty steps drop the stone by 9.81 * 0.0004 * 1275, about 5.003 m, and leave it falling at
  // 9.81 m/s. It is alone in its world, so it has nothing to join the Bullet world for.
  for (int n = 0; n < 50; ++n) p.fixedStep(0.02f);
  EXPECT_EQ(p.stats().bodiesInBulletWorld, 0);
  EXPECT_NEAR(stone.transform().position().y, 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
  EXPECT_NEAR(stone.getComponent<RigidBody>()->velocity().y, -9.81f * 0.02f * 50, 1e-4f);
}

TEST_F(MotionTest, BodyWithoutColliderFallsAndTouchesNothing) {
  makePlatform("platform", 0, false, false);
  SceneObject& quarter = world.createObject("quarter");
  quarter.transform().setPosition({0, 1, -1.2f});
  auto& body = quarter.addComponent<RigidBody>();
  // The torque also checks that a body with no shape to take an inertia from can still be turned.
  body.addTorque({0, 1, 0});
  frames(60);
  EXPECT_LT(quarter.transform().position().y, -3.0f) << "it falls through the ring";
  EXPECT_GT(std::fabs(body.angularVelocity().y), 0.0f);
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(MotionTest, SpinIsCappedAtTheMaximumAngularVelocity) {
  SceneObject& piece = world.createObject("piece");
  piece.addComponent<BoxCollider>().setSize({0.1f, 0.1f, 0.1f});
  auto& body = piece.addComponent<RigidBody>();
  body.setUseGravity(false);
  body.setAngularDrag(0);
  // Uncapped, this torque would spin so small a box at thousands of millions of radians per
  // second. The first check therefore meets the default cap of 7.
  body.addTorque({0, 250'000'000.0f, 0});
  physics.fixedStep(0.02f);
  EXPECT_NEAR(body.angularVelocity().length(), 7.0f, 1e-3f);
  body.setMaxAngularVelocity(20);
  // A second torque is needed: the first step cut the spin itself to 7, and raising the cap does
  // not bring back what was lost.
  body.addTorque({0, 250'000'000.0f, 0});
  physics.fixedStep(0.02f);
  EXPECT_NEAR(body.angularVelocity().length(), 20.0f, 1e-3f);
}

TEST_F(MotionTest, MassZeroOrNoGravityDoesNotFallAndDragSlows) {
  struct Case {
    const char* name;
    std::function<void(RigidBody&)> setUp;
    // The displacement passed in is measured from after the first step to after the eleventh.
    std::function<void(const RigidBody&, Vec3 moved)> check;
  };
  const Case cases[] = {
      {"mass zero", [](RigidBody& b) { b.setMass(0); },
       [](const RigidBody&, Vec3 moved) { EXPECT_EQ(moved.length(), 0); }},
      {"no gravity", [](RigidBody& b) { b.setUseGravity(false); },
       [](const RigidBody&, Vec3 moved) { EXPECT_EQ(moved.length(), 0); }},
      {"drag",
       [](RigidBody& b) {
         b.setUseGravity(false);
         b.setDrag(5);
         b.setVelocity({10, 0, 0});
       },
       // Eleven steps of 1 / (1 + 5 * 0.02).
       [](const RigidBody& b, Vec3) {
         // Each step divides the speed by 1.1, so after eleven about 3.5 of the 10 is left.
         EXPECT_NEAR(b.velocity().x, 10 * std::pow(1 / 1.1f, 11), 1e-3f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case keeps the bodies, which all start at the same place, from
    // meeting.
    World w;
    SceneObject& o = w.createObject("body");
    o.transform().setPosition({0, 4, 0});
    o.addComponent<SphereCollider>().setRadius(0.2f);
    auto& body = o.addComponent<RigidBody>();
    c.setUp(body);
    auto& p = PhysicsSystem::of(w);
    p.fixedStep(0.02f);
    const Vec3 start = o.transform().position();
    for (int i = 0; i < 10; ++i) p.fixedStep(0.02f);
    c.check(body, o.transform().position() - start);
  }
}

// A small level: turning rings with wall pieces, a ball that jumps whenever
// it lands, debris thrown out with random impulses. Returns the bits of
// every pose and velocity, frame after frame.
std::vector<uint32_t> playLevel() {
  // The world is built anew on each call and everything random is drawn from it, so two calls have
  // the same inputs.
  World w;
  MeshPtr platformMesh = makeAnnulusSector(0.5f, 2.0f, 0.2f, 0, 360, 24);
  MeshPtr wallMesh = makeAnnulusSector(0.6f, 2.0f, 0.4f, 0, 30, 2);
  for (int r = 0; r < 6; ++r) {
    SceneObject& ring = w.createObject("ring");
    ring.transform().setPosition({0, 1.8f * float(r), 0});
    ring.addComponent<Turner>(2.0f + float(r));
    SceneObject& platform = w.createObject("platform", &ring);
    platform.addComponent<MeshCollider>().setMesh(platformMesh);
    for (int k = 0; k < 3; ++k) {
      SceneObject& wall = w.createObject("wall", &ring);
      wall.transform().setLocalPosition({0, 0.3f, 0});
      // The walls start at yaws of 20, 110 and 200 degrees and span 30 each, which leaves gaps for
      // the ball between them.
      wall.transform().setLocalRotation(Quat::euler(0, 90.0f * float(k) + 20, 0));
      wall.addComponent<MeshCollider>().setMesh(wallMesh);
    }
  }
  SceneObject& ball = w.createObject("ball");
  ball.transform().setPosition({0, 1.0f, -1.2f});
  ball.addComponent<SphereCollider>().setRadius(0.3f);
  auto& ballBody = ball.addComponent<RigidBody>();
  ballBody.setContinuousCollision(true);
  // The ball can move only up and down; the turning rings bring the walls to it.
  ballBody.setConstraints(RigidBodyConstraints::FreezePositionX |
                          RigidBodyConstraints::FreezePositionZ |
                          RigidBodyConstraints::FreezeRotation);
  int frameNo = 0;
  ContactTimeline ignored;
  auto& jumper = ball.addComponent<ContactLog>(&ignored, &frameNo);
  // Makes the path depend on contacts: a landing found one step later would shift every bounce
  // after it.
  jumper.onCollision = [&](Collider&) { ballBody.addImpulse({0, 4.75f, 0}); };

  std::vector<SceneObject*> debris;
  for (int i = 0; i < 10; ++i) {
    SceneObject& d = w.createObject("debris");
    // The boxes are 0.15 long but only 0.1 apart, so neighbours overlap and push each other out
    // once they become bodies.
    d.transform().setPosition({0.1f * float(i), 4, -1.2f});
    d.addComponent<BoxCollider>().setSize({0.15f, 0.1f, 0.1f});
    debris.push_back(&d);
  }
  std::vector<uint32_t> trace;
  auto record = [&](const SceneObject& o) {
    Vec3 p = o.transform().position();
    Quat q = o.transform().rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) trace.push_back(bits(f));
    // Debris has no body before frame 30, so its record grows from seven numbers to ten. With the
    // ball's ten, a frame adds 80 numbers up to then and 110 from then on, 25,500 in all.
    if (auto* b = o.getComponent<RigidBody>())
      for (float f : {b->velocity().x, b->velocity().y, b->velocity().z}) trace.push_back(bits(f));
  };
  for (; frameNo < 240; ++frameNo) {
    if (frameNo == 30)
      for (SceneObject* d : debris) {
        auto& b = d->addComponent<RigidBody>();
        b.setMass(0.1f);
        // The braces matter: a braced list is evaluated from left to right, so the three random
        // draws always land in the same components.
        Vec3 kick{w.random().floatRange(-1.0f, 1.0f), w.random().floatRange(0.0f, 1.0f),
                  w.random().floatRange(-1.0f, 1.0f)};
        b.addImpulseAtPosition(kick * 0.2f, d->transform().position() + Vec3{0.05f, 0, 0});
      }
    // At frames 59, 119, 179 and 239 the ball is thrown up hard enough to rise about 6 m if
    // nothing were in the way, which sends it into the platforms above.
    if (frameNo % 60 == 59) ballBody.setVelocity({0, 11, 0});
    w.frame();
    record(ball);
    for (SceneObject* d : debris) record(*d);
  }
  return trace;
}

// Both runs share one process, so state that outlives the first world would show as a difference
// too.
TEST(Determinism, SameInputsGiveTheSameTrajectoryToTheLastBit) {
  const std::vector<uint32_t> first = playLevel();
  const std::vector<uint32_t> second = playLevel();
  // Must stop here on a mismatch, as the loop below indexes both traces with the size of the
  // first.
  ASSERT_EQ(first.size(), second.size());
  // Counts the differences instead of checking each number, so a failure prints one line and not
  // thousands.
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
  EXPECT_EQ(differing, 0u);
}

TEST_F(MotionTest, Bodies2DFallInTheirCanvasPlaneAndTakeForcesOnce) {
  SceneObject& coin = world.createObject("coin");
  coin.transform().setPosition({100, 200, 5});
  auto& body = coin.addComponent<RigidBody2D>();
  body.addForce({2, 0});
  const float dt = 0.02f;
  physics.fixedStep(dt);
  EXPECT_NEAR(body.velocity().x, 2 * dt, 1e-6f);
  // Starts at 1 because one step has already run, which makes the fifty used in the sums below.
  for (int i = 1; i < 50; ++i) physics.fixedStep(dt);
  EXPECT_NEAR(body.velocity().x, 2 * dt, 1e-6f) << "a force acts for one step";
  EXPECT_NEAR(body.velocity().y, -9.81f * 50 * dt, 1e-3f);
  const Vec3 p = coin.transform().position();
  // Semi-implicit Euler: y drops by g dt^2 n(n+1)/2.
  EXPECT_NEAR(p.y, 200 - 9.81f * dt * dt * 50 * 51 / 2, 1e-3f);
  // The one step of force leaves a speed of 0.04, which carries the coin 0.04 * 0.02 * 50 = 0.04
  // sideways.
  EXPECT_NEAR(p.x, 100 + 2 * dt * dt * 50, 1e-4f);
  // Depth is outside the plane the body moves in, so it must keep its exact value.
  EXPECT_EQ(p.z, 5);

  world.destroy(body);
  frames(1);
  const Vec3 stopped = coin.transform().position();
  frames(5);
  EXPECT_TRUE(coin.transform().position() == stopped);
}


// A reload frees an unloaded scene's plain objects a frame later, but never
// its bodies and colliders: the next step must not see the old scene's.
TEST_F(MotionTest, AReloadTakesTheOldScenesBodiesAndCollidersOutAtOnce) {
  // The builder fills the fixture's own world through the captured pointer and runs again on every
  // load, so both loads give the same scene.
  world.registerScene(1, "drop", [this](World&) {
    makeBall("ball", 2.0f);
    SceneObject& holder = world.createObject("holder");  // a collider only below its root
    makePlatform("platform", 0.0f, false, true, &holder);
    world.createObject("label");  // a plain root, freed later
  });
  world.loadScene(1);
  frames(1);  // the scene comes in at the end of this frame
  frames(1);  // its first step
  // A copy, not a reference, since the frames below go on changing the system's counts.
  const PhysicsSystem::Stats first = physics.stats();
  frames(4);
  // Confirms that the old scene has a live body to leave behind; otherwise the comparison after
  // the reload would prove little.
  ASSERT_EQ(physics.stats().dynamicBodies, 1) << "the ball falls";
  world.loadScene(1);
  frames(1);  // the scene is replaced at the end of this frame
  frames(1);  // the first step of the new scene: as the first scene's was
  // A ball or platform of the old scene still known to the system would push these counts above
  // those of the first load.
  EXPECT_EQ(physics.stats().dynamicBodies, first.dynamicBodies);
  EXPECT_EQ(physics.stats().kinematicColliders, first.kinematicColliders);
  EXPECT_EQ(physics.stats().bodiesInBulletWorld, first.bodiesInBulletWorld);
}

}  // namespace
}  // namespace rt::test
