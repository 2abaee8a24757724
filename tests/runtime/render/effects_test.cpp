// Trails and particles are simulated without any renderer: what the game
// logic and the headless runs see.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/scene/World.h"

namespace rt {
namespace {

void runFrames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.frame();
}

// ---------------------------------------------------------------- trails

struct TrailFixture : ::testing::Test {
  World world;
  SceneObject& obj = world.createObject("ball");
  TrailRenderer& trail = obj.addComponent<TrailRenderer>();
  // Moves the object by `step` each frame.
  void move(Vec3 step, int frames) {
    for (int i = 0; i < frames; ++i) {
      obj.transform().setPosition(obj.transform().position() + step);
      world.frame();
    }
  }
};

TEST_F(TrailFixture, PointsFallOffTheTailAfterTheirTime) {
  trail.time = 0.3f;
  move({0, 0.1f, 0}, 60);
  // 0.3 s at 60 Hz keeps the last 18 points (the oldest is exactly 0.3 s old
  // and has just gone).
  EXPECT_EQ(trail.points().size(), 18u);
  for (const auto& p : trail.points()) EXPECT_LT(world.time().time - p.time, 0.3 + 1e-6);
  // Standing still, the ribbon fades away completely; only the point where
  // the object stands is kept, for when it moves again.
  runFrames(world, 19);
  EXPECT_LE(trail.points().size(), 1u);
  EXPECT_TRUE(trail.ribbon().empty());
}

TEST_F(TrailFixture, NoPointIsDroppedUntilTheObjectMovedFarEnough) {
  trail.minVertexDistance = 0.5f;
  trail.time = 10;
  move({0, 0.1f, 0}, 20);  // to y = 2 in steps of 0.1: points at 0.1, 0.6, 1.1 and 1.6
  ASSERT_EQ(trail.points().size(), 4u);
  EXPECT_NEAR(trail.points()[3].position.y, 1.6f, 1e-4);
}

TEST_F(TrailFixture, MaxLengthCutsTheTailExactlyAtTheLength) {
  trail.time = 10;
  trail.maxLength = 0.55f;
  move({0.1f, 0, 0}, 30);
  EXPECT_NEAR(trail.length(), 0.55f, 1e-4);
  EXPECT_NEAR(trail.points().back().position.x - trail.points().front().position.x, 0.55f, 1e-4);
}

TEST_F(TrailFixture, NotEmittingStopsNewPointsAndClearEmptiesAtOnce) {
  trail.time = 1;
  move({0, 0.1f, 0}, 10);
  size_t before = trail.points().size();
  trail.emitting = false;
  move({0, 0.1f, 0}, 5);
  EXPECT_EQ(trail.points().size(), before);  // none older than 1 s yet, none new
  trail.clear();
  EXPECT_TRUE(trail.points().empty());
}

TEST_F(TrailFixture, ADeactivatedTrailComesBackWithoutAStreak) {
  trail.time = 1;
  move({0, 0.1f, 0}, 10);
  obj.setActive(false);
  obj.transform().setPosition({50, 0, 0});
  obj.setActive(true);
  world.frame();
  ASSERT_EQ(trail.points().size(), 1u);
  EXPECT_EQ(trail.points().front().position, (Vec3{50, 0, 0}));
}

// ---------------------------------------------------------------- particles

struct ParticleFixture : ::testing::Test {
  World world;
  SceneObject& obj = world.createObject("burst");
  ParticleSystem& ps = obj.addComponent<ParticleSystem>();
  void SetUp() override {
    ps.settings.lifetimeMin = ps.settings.lifetimeMax = 0.5f;
    ps.settings.bursts = {ParticleBurst{0, 20}};
  }
};

TEST_F(ParticleFixture, ABurstLivesItsLifetimeThenTheSystemStops) {
  ps.play();
  EXPECT_EQ(ps.particleCount(), 20u);
  EXPECT_TRUE(ps.isPlaying());
  runFrames(world, 29);  // 0.483 s
  EXPECT_EQ(ps.particleCount(), 20u);
  runFrames(world, 2);
  EXPECT_EQ(ps.particleCount(), 0u);
  runFrames(world, 60);  // past the 1 s cycle
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleFixture, LoopingSystemsBurstAgainEveryCycle) {
  ps.settings.looping = true;
  ps.settings.duration = 0.25f;
  ps.settings.bursts = {ParticleBurst{0, 5}, ParticleBurst{0.1f, 3}};
  ps.settings.lifetimeMin = ps.settings.lifetimeMax = 10;
  ps.play();
  runFrames(world, 60);  // one second: four whole cycles
  EXPECT_EQ(ps.particleCount(), size_t(4 * 8 + 5));  // and the fifth cycle's first burst
  ps.stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());  // live particles still fade out
  ps.stop(true);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0u);
}

TEST_F(ParticleFixture, RateOverTimeEmitsThatManyPerSecond) {
  ps.settings.bursts.clear();
  ps.settings.rateOverTime = 30;
  ps.settings.duration = 5;
  ps.settings.lifetimeMin = ps.settings.lifetimeMax = 10;
  ps.play();
  runFrames(world, 60);
  EXPECT_NEAR(double(ps.particleCount()), 30.0, 1.0);
}

TEST_F(ParticleFixture, MaxParticlesCapsEmission) {
  ps.settings.maxParticles = 7;
  ps.play();
  EXPECT_EQ(ps.particleCount(), 7u);
  ps.emit(100);
  EXPECT_EQ(ps.particleCount(), 7u);
}

TEST_F(ParticleFixture, ShapesPlaceAndAimParticlesAsDocumented) {
  ps.settings.speedMin = ps.settings.speedMax = 2;
  ps.settings.bursts = {ParticleBurst{0, 200}};

  ps.settings.shape = EmitterShape::Ring;
  ps.settings.radius = 1.5f;
  ps.play();
  for (const Particle& p : ps.particles()) {
    EXPECT_NEAR(p.position.y, 0, 1e-5);
    EXPECT_NEAR(std::hypot(p.position.x, p.position.z), 1.5f, 1e-4);
    // Outwards, in the ring's plane.
    EXPECT_NEAR(p.velocity.y, 0, 1e-5);
    EXPECT_GT(Vec3::dot(p.velocity, p.position), 0);
  }
  ps.stop(true);

  ps.settings.shape = EmitterShape::Cone;
  ps.settings.coneAngle = 20;
  ps.settings.radius = 0;
  ps.play();
  const float cosMax = std::cos(20 * kDegToRad);
  for (const Particle& p : ps.particles())
    EXPECT_GE(p.velocity.normalized().y, cosMax - 1e-4f);
  ps.stop(true);

  ps.settings.shape = EmitterShape::Sphere;
  ps.settings.radius = 0.5f;
  ps.play();
  int up = 0;
  for (const Particle& p : ps.particles()) {
    EXPECT_LE(p.position.length(), 0.5f + 1e-5f);
    EXPECT_NEAR(p.velocity.length(), 2, 1e-4);
    up += p.velocity.y > 0;
  }
  EXPECT_GT(up, 60);  // spread all round, not one way
  EXPECT_LT(up, 140);
}

TEST_F(ParticleFixture, WorldSpaceParticlesStayWhereTheyWereBornLocalOnesFollow) {
  ps.settings.speedMin = ps.settings.speedMax = 0;
  ps.settings.radius = 0;
  ps.settings.lifetimeMin = ps.settings.lifetimeMax = 5;
  obj.transform().setPosition({3, 0, 0});
  ps.play();
  obj.transform().setPosition({10, 0, 0});
  world.frame();
  EXPECT_EQ(ps.particles()[0].position, (Vec3{3, 0, 0}));

  ps.stop(true);
  ps.settings.space = SimulationSpace::Local;
  ps.play();
  EXPECT_EQ(ps.particles()[0].position, (Vec3{0, 0, 0}));  // in the emitter's frame
}

TEST_F(ParticleFixture, GravityPullsDownAndColourAndSizeFollowTheLife) {
  ps.settings.speedMin = ps.settings.speedMax = 0;
  ps.settings.radius = 0;
  ps.settings.gravity = 1;
  ps.settings.sizeMin = ps.settings.sizeMax = 0.2f;
  ps.settings.sizeAtEnd = 0.5f;
  ps.settings.colorStart = {1, 0, 0, 1};
  ps.settings.colorEnd = {0, 0, 1, 0};
  ps.play();
  runFrames(world, 15);  // half the life
  const Particle& p = ps.particles()[0];
  EXPECT_LT(p.velocity.y, -2.4f);
  EXPECT_NEAR(p.position.y, -9.81f * 120 / 3600, 0.005f);  // semi-implicit Euler steps
  Color c = ps.colorOf(p);
  EXPECT_NEAR(c.r, 0.5f, 0.02f);
  EXPECT_NEAR(c.b, 0.5f, 0.02f);
  EXPECT_NEAR(ps.sizeOf(p), 0.15f, 0.003f);
}

// The same seed gives the same particles; the World's own sequence is not
// consumed, so effects never change the game's draws.
TEST(ParticleDeterminism, SameWorldSeedSameParticlesAndTheGameSequenceUntouched) {
  auto run = [](uint64_t seed, uint32_t* nextGameDraw) {
    World w;
    w.random().setSeed(seed);
    SceneObject& o = w.createObject("p");
    ParticleSystem& a = o.addComponent<ParticleSystem>();
    ParticleSystem& b = o.addComponent<ParticleSystem>();
    a.play();
    b.play();
    runFrames(w, 10);
    *nextGameDraw = w.random().nextU32();
    return std::pair{a.particles(), b.particles()};
  };
  uint32_t draw1 = 0, draw2 = 0, draw3 = 0;
  auto first = run(42, &draw1);
  auto again = run(42, &draw2);
  auto other = run(43, &draw3);
  ASSERT_EQ(first.first.size(), again.first.size());
  for (size_t i = 0; i < first.first.size(); ++i)
    EXPECT_EQ(first.first[i].position, again.first[i].position);
  // Two systems of one World do not repeat each other, nor do other seeds.
  EXPECT_NE(first.first[0].position, first.second[0].position);
  EXPECT_NE(first.first[0].position, other.first[0].position);
  EXPECT_EQ(draw1, draw2);
  Random fresh(42);
  EXPECT_EQ(draw1, fresh.nextU32());
}

TEST(ParticleDeterminism, AFixedSeedRepeatsEveryPlay) {
  World w;
  ParticleSystem& ps = w.createObject("p").addComponent<ParticleSystem>();
  ps.settings.seed = 99;
  ps.play();
  Vec3 first = ps.particles()[0].velocity;
  ps.stop(true);
  ps.play();
  EXPECT_EQ(ps.particles()[0].velocity, first);
}

TEST(ParticlePlayOnAwake, StartsByItselfOnTheFirstFrameAndAgainWhenReactivated) {
  World w;
  SceneObject& o = w.createObject("p");
  ParticleSystem& ps = o.addComponent<ParticleSystem>();
  ps.settings.playOnAwake = true;
  w.frame();
  EXPECT_TRUE(ps.isPlaying());
  o.setActive(false);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0u);
  o.setActive(true);
  w.frame();
  EXPECT_TRUE(ps.isPlaying());
}

}  // namespace
}  // namespace rt
