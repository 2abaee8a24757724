// One physics step of a full tower: 61 turning rings (a platform and up to
// eight wall pieces each), the ball climbing it as the game plays (bounces,
// jumps through the ring above, which turns solid behind it, the fall
// through the whole tower at the level's end), and optionally 40 debris
// pieces thrown out and falling through it again and again. The pieces are
// made as the game makes a broken ball's (a sphere or box collider, a debris
// body added at run time, the same force and torque), only more of them.
//
// Only PhysicsSystem::fixedStep is timed; turning the rings and steering the
// ball (game code) happen between steps. Reported: the median and the 99th
// percentile of the step time (goals: 25 / 100 us without debris, 80 / 300 us
// with it).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/bench_stats.h"
#include "runtime/geometry/shapes.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scene/World.h"

namespace {

using namespace rt;

constexpr int kRings = 61;
constexpr float kRingGap = 1.8f;
constexpr float kStep = 0.02f;

class Tower;

// The ball's side of the game: lands, bounces, passes rings.
class BallScript : public Behaviour {
 public:
  explicit BallScript(Tower* tower) : tower_(tower) {}
  void onCollisionEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  Tower* tower_;
};

class Tower {
 public:
  Tower(int debrisCount, bool boxDebris) : physics_(PhysicsSystem::of(world_)) {
    // The game's ring sizes: a platform of 48 parts, walls of one sector each.
    MeshPtr platformMesh = makeAnnulusSector(0.5f, 1.95f, 0.2f, 0, 360, 48);
    MeshPtr wallMesh = makeAnnulusSector(0.48f, 2.02f, 0.36f, 0, 30, 2);
    for (int r = 0; r < kRings; ++r) {
      SceneObject& ring = world_.createObject("ring");
      ring.transform().setPosition({0, kRingGap * float(r), 0});
      rings_.push_back(&ring);
      speeds_.push_back((r % 2 ? -1.0f : 1.0f) * (1.5f + 0.25f * float(r % 5)));
      angles_.push_back(0);
      SceneObject& platform = world_.createObject("platform", &ring);
      auto& collider = platform.addComponent<MeshCollider>();
      collider.setMesh(platformMesh);
      platforms_.push_back(&collider);
      // Eight of the twelve sectors walled, the open gap moving round.
      for (int k = 0; k < 8; ++k) {
        SceneObject& wall = world_.createObject("wall", &ring);
        wall.transform().setLocalPosition({0, 0.28f, 0});
        wall.transform().setLocalRotation(Quat::euler(0, 30.0f * float((k + r) % 12), 0));
        wall.addComponent<MeshCollider>().setMesh(wallMesh);
      }
    }
    ball_ = &world_.createObject("ball");
    sphere_ = &ball_->addComponent<SphereCollider>();
    body_ = &ball_->addComponent<RigidBody>();
    body_->setMass(1.25f);
    body_->setContinuousCollision(true);
    body_->setConstraints(RigidBodyConstraints::FreezePositionX |
                          RigidBodyConstraints::FreezePositionZ |
                          RigidBodyConstraints::FreezeRotation);
    ball_->addComponent<BallScript>(this);
    startLevel();

    for (int i = 0; i < debrisCount; ++i) {
      SceneObject& piece = world_.createObject("debris");
      if (boxDebris)
        piece.addComponent<BoxCollider>().setSize({0.1f, 0.1f, 0.1f});
      else
        piece.addComponent<SphereCollider>().setRadius(0.05f);
      debris_.push_back(&piece);
    }
    // Debris gets its bodies at run time, as the ball's pieces do.
    for (SceneObject* piece : debris_) piece->addComponent<RigidBody>().setDebris(true);
    throwDebris();
  }

  PhysicsSystem& physics() { return physics_; }
  // What the bare baseline mirrors.
  const std::vector<SceneObject*>& rings() const { return rings_; }
  const std::vector<MeshCollider*>& platforms() const { return platforms_; }
  const std::vector<SceneObject*>& debris() const { return debris_; }
  const SceneObject& ball() const { return *ball_; }
  const SphereCollider& ballSphere() const { return *sphere_; }
  const RigidBody& ballBody() const { return *body_; }
  int levelsClimbed() const { return levels_; }
  int highestRing() const { return highest_; }

  // Game code between two steps.
  void beforeStep() {
    for (size_t r = 0; r < rings_.size(); ++r) {
      rings_[r]->transform().rotate({0, 1, 0}, speeds_[r]);
      angles_[r] += speeds_[r];
    }
    const float y = ball_->transform().position().y;
    // The full collider again once it clears the ring just passed.
    if (restoring_ && y - 0.5f > kRingGap * float(currentRing_) + 0.12f) {
      restoring_ = false;
      sphere_->setCenter({0, -0.1f, 0});
      sphere_->setRadius(0.4f);
    }
    if (falling_) {
      if (y < -2) startLevel();
    } else if (currentRing_ >= kRings - 1) {
      endLevel();
    }
    if (!debris_.empty() && ++debrisClock_ % 115 == 0) throwDebris();
  }

  void landed(Collider& other) {
    if (falling_) return;
    auto* platform = other.object().getComponent<MeshCollider>();
    if (std::find(platforms_.begin(), platforms_.end(), platform) == platforms_.end()) {
      // A wall: the aura carries the ball on (the bench is not about dying).
      physics_.ignoreCollision(*sphere_, other);
      return;
    }
    if (gapAbove()) {
      // A tap: the tiny collider high on the ball, up through the next ring.
      sphere_->setCenter({0, 0.4f, 0});
      sphere_->setRadius(0.08f);
      body_->setVelocity({0, 7.5f, 0});
    } else {
      body_->setVelocity({});
      body_->addImpulse({0, 4.75f, 0});
    }
  }

  void passed(Collider& other) {
    if (falling_) return;
    auto* platform = other.object().getComponent<MeshCollider>();
    if (!platform || std::find(platforms_.begin(), platforms_.end(), platform) == platforms_.end())
      return;
    // Left through the top, not back down after grazing it.
    const int ring =
        int(std::find(platforms_.begin(), platforms_.end(), platform) - platforms_.begin());
    if (ball_->transform().position().y + sphere_->center().y < kRingGap * float(ring)) return;
    platform->setTrigger(false);
    platform->setConvex(false);
    currentRing_ = ring;
    highest_ = std::max(highest_, currentRing_);
    restoring_ = true;
  }

 private:
  // Whether the ring above has an open sector over the ball (at 180 degrees),
  // as the player waits for before a tap.
  bool gapAbove() const {
    const int r = currentRing_ + 1;
    if (r >= kRings) return true;
    for (float offset : {-12.0f, 0.0f, 12.0f}) {
      float local = std::fmod(180.0f + offset - angles_[size_t(r)], 360.0f);
      if (local < 0) local += 360.0f;
      int sector = int(local / 30.0f) % 12;
      // Walls stand on sectors (k + r) % 12 for k < 8.
      if ((sector - r % 12 + 12) % 12 < 8) return false;
    }
    return true;
  }

  void startLevel() {
    falling_ = false;
    restoring_ = false;
    currentRing_ = 0;
    for (size_t r = 0; r < platforms_.size(); ++r) {
      platforms_[r]->setTrigger(r != 0);
      platforms_[r]->setConvex(r != 0);
    }
    ball_->transform().setPosition({0, 0.6f, -1.2f});
    sphere_->setCenter({0, -0.1f, 0});
    sphere_->setRadius(0.4f);
    body_->setUseGravity(true);
    body_->setVelocity({});
  }

  void endLevel() {
    // The level's end: every platform a trigger again, the ball falls through.
    falling_ = true;
    ++levels_;
    for (MeshCollider* p : platforms_) {
      p->setTrigger(true);
      p->setConvex(true);
    }
    body_->setUseGravity(false);
    body_->setVelocity({0, -15, 0});
  }

  // The ball breaking, as the game does it: the pieces appear where the ball
  // is, each gets one step of a strong force up and out and a huge torque
  // (the spin cap tames it), and they are gone 2.3 s later; here they are
  // thrown again.
  void throwDebris() {
    const Vec3 at = ball_->transform().position();
    auto draw = [this] { return world_.random().floatRange(-1, 1); };
    for (size_t i = 0; i < debris_.size(); ++i) {
      SceneObject* piece = debris_[i];
      float a = 2.39996f * float(i), y = 1 - 2 * (float(i) + 0.5f) / float(debris_.size());
      float ring = std::sqrt(std::max(0.0f, 1 - y * y));
      piece->transform().setPosition(at + Vec3{ring * std::cos(a), y, ring * std::sin(a)} * 0.3f);
      auto* body = piece->getComponent<RigidBody>();
      body->setVelocity({});
      body->setAngularVelocity({});
      body->addForce(Vec3{draw(), 1, draw()} * 250.0f);
      body->addTorque(Vec3{draw(), 1, draw()} * 250'000'000.0f);
    }
  }

  World world_;
  PhysicsSystem& physics_;
  std::vector<SceneObject*> rings_;
  std::vector<float> speeds_;
  std::vector<float> angles_;
  std::vector<MeshCollider*> platforms_;
  std::vector<SceneObject*> debris_;
  SceneObject* ball_ = nullptr;
  SphereCollider* sphere_ = nullptr;
  RigidBody* body_ = nullptr;
  int currentRing_ = 0;
  int debrisClock_ = 0;
  int levels_ = 0;
  int highest_ = 0;
  bool falling_ = false;
  bool restoring_ = false;
};

void BallScript::onCollisionEnter(Collider& other) { tower_->landed(other); }
void BallScript::onTriggerExit(Collider& other) { tower_->passed(other); }

void towerStep(benchmark::State& state) {
  Tower tower(int(state.range(0)), state.range(1) != 0);
  for (int i = 0; i < 300; ++i) {  // settle, fill caches
    tower.beforeStep();
    tower.physics().fixedStep(kStep);
  }
  std::vector<double> micros;
  micros.reserve(size_t(state.max_iterations));
  double inReach = 0;
  for (auto _ : state) {
    tower.beforeStep();
    auto t0 = std::chrono::steady_clock::now();
    tower.physics().fixedStep(kStep);
    auto t1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    inReach += tower.physics().stats().kinematicInReach;
  }
  bench::reportTimes(state, micros, "us");
  state.counters["kinematic_in_reach"] = inReach / double(micros.size());
  state.counters["levels"] = tower.levelsClimbed();
  state.counters["highest_ring"] = tower.highestRing();
}

// 12000 steps: the climb of the whole tower and the fall at its end. Debris
// collides as spheres (the simplified shape for small pieces) or as boxes.
BENCHMARK(towerStep)
    ->ArgNames({"debris", "boxes"})
    ->Args({0, 0})
    ->Args({40, 0})
    ->Args({40, 1})
    ->UseManualTime()
    ->Iterations(12000)
    ->Unit(benchmark::kMicrosecond);

// The baseline: Bullet on its own stepping the same bodies, with none of the
// runtime around it (no contact events, no pose sync, no pair filter). Each
// ring's platform and walls are kinematic bodies of the same hulls; the
// ball and the debris are dynamic bodies. Before every step the bare world
// is put where the tower is (the rings' turn, which platforms are triggers,
// the ball's and the pieces' places and speeds), so both step the same
// scene; only the bare step is timed. `make bench` prints the runtime's step
// as a multiple of this one.
class BareTower {
 public:
  explicit BareTower(const Tower& tower, bool boxDebris) : tower_(tower) {
    world_.setGravity({0, -9.81f, 0});
    MeshPtr platformMesh = makeAnnulusSector(0.5f, 1.95f, 0.2f, 0, 360, 48);
    MeshPtr wallMesh = makeAnnulusSector(0.48f, 2.02f, 0.36f, 0, 30, 2);
    platformHull_ = hullOf(platformMesh->positions);
    platformParts_ = partsOf(*platformMesh);
    wallParts_ = partsOf(*wallMesh);
    for (const SceneObject* ring : tower.rings()) {
      for (size_t k = 0; k < ring->childCount(); ++k) {
        const SceneObject* piece = ring->child(k);
        bool platform = piece->name() == "platform";
        btCollisionShape* shape = platform ? platformParts_.get() : wallParts_.get();
        pieces_.push_back({piece, addBody(shape, 0), platform});
      }
    }
    ballShape_ = std::make_unique<btSphereShape>(0.4f);
    ball_ = addBody(ballShape_.get(), 1.25f);
    ball_->setCcdMotionThreshold(0.04f);
    ball_->setCcdSweptSphereRadius(0.2f);
    ball_->setLinearFactor({0, 1, 0});
    ball_->setAngularFactor(0);
    if (boxDebris)
      debrisShape_ = std::make_unique<btBoxShape>(btVector3{0.05f, 0.05f, 0.05f});
    else
      debrisShape_ = std::make_unique<btSphereShape>(0.05f);
    for (size_t i = 0; i < tower.debris().size(); ++i)
      debris_.push_back(addBody(debrisShape_.get(), 0.1f));
  }
  ~BareTower() {
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
  }

  // The tower's state now, into the bare world.
  void mirror() {
    for (Piece& p : pieces_) {
      p.body->getMotionState()->setWorldTransform(transformOf(*p.object));
      if (p.platform) {
        const auto* c = p.object->getComponent<MeshCollider>();
        btCollisionShape* shape = c->convex() ? static_cast<btCollisionShape*>(platformHull_.get())
                                              : platformParts_.get();
        if (p.body->getCollisionShape() != shape) {
          // The pairs' algorithms were made for the old shape.
          broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(p.body->getBroadphaseHandle(),
                                                                     &dispatcher_);
          p.body->setCollisionShape(shape);
          world_.updateSingleAabb(p.body);
        }
        int flags = p.body->getCollisionFlags();
        p.body->setCollisionFlags(c->isTrigger()
                                      ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                      : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
      }
    }
    const SphereCollider& sphere = tower_.ballSphere();
    ballShape_->setUnscaledRadius(sphere.radius());
    Vec3 centre = tower_.ball().transform().position() + sphere.center();
    place(*ball_, centre, tower_.ballBody().velocity());
    ball_->setGravity(tower_.ballBody().useGravity() ? world_.getGravity() : btVector3{0, 0, 0});
    for (size_t i = 0; i < debris_.size(); ++i) {
      const SceneObject* piece = tower_.debris()[i];
      place(*debris_[i], piece->transform().position(),
            piece->getComponent<RigidBody>()->velocity());
    }
  }
  void step(float dt) { world_.stepSimulation(dt, 0, dt); }

 private:
  struct Piece {
    const SceneObject* object;
    btRigidBody* body;
    bool platform;
  };
  static btTransform transformOf(const SceneObject& o) {
    Vec3 p = o.transform().position();
    Quat q = o.transform().rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
  }
  static void place(btRigidBody& body, Vec3 at, Vec3 velocity) {
    btTransform t = body.getWorldTransform();
    t.setOrigin({at.x, at.y, at.z});
    body.setWorldTransform(t);
    body.getMotionState()->setWorldTransform(t);
    body.setLinearVelocity({velocity.x, velocity.y, velocity.z});
    body.activate(true);
  }
  std::unique_ptr<btConvexHullShape> hullOf(const std::vector<Vec3>& points) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (Vec3 p : points) hull->addPoint({p.x, p.y, p.z}, false);
    hull->recalcLocalAabb();
    hull->setMargin(0.002f);
    return hull;
  }
  std::unique_ptr<btCompoundShape> partsOf(const Mesh& mesh) {
    auto compound = std::make_unique<btCompoundShape>(true, int(mesh.convexParts.size()));
    for (const auto& part : mesh.convexParts) {
      hulls_.push_back(hullOf(part));
      compound->addChildShape(btTransform::getIdentity(), hulls_.back().get());
    }
    return compound;
  }
  btRigidBody* addBody(btCollisionShape* shape, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    states_.push_back(std::make_unique<btDefaultMotionState>());
    bodies_.push_back(std::make_unique<btRigidBody>(mass, states_.back().get(), shape, inertia));
    btRigidBody* body = bodies_.back().get();
    if (mass == 0) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    world_.addRigidBody(body);
    return body;
  }

  const Tower& tower_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::vector<std::unique_ptr<btConvexHullShape>> hulls_;
  std::unique_ptr<btConvexHullShape> platformHull_;
  std::unique_ptr<btCompoundShape> platformParts_, wallParts_;
  std::unique_ptr<btSphereShape> ballShape_;
  std::unique_ptr<btConvexShape> debrisShape_;
  std::vector<std::unique_ptr<btDefaultMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<Piece> pieces_;
  btRigidBody* ball_ = nullptr;
  std::vector<btRigidBody*> debris_;
};

void bareTowerStep(benchmark::State& state) {
  Tower tower(int(state.range(0)), state.range(1) != 0);
  BareTower bare(tower, state.range(1) != 0);
  for (int i = 0; i < 300; ++i) {  // settle, fill caches
    tower.beforeStep();
    tower.physics().fixedStep(kStep);
  }
  std::vector<double> micros;
  micros.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    tower.beforeStep();
    bare.mirror();
    auto t0 = std::chrono::steady_clock::now();
    bare.step(kStep);
    auto t1 = std::chrono::steady_clock::now();
    tower.physics().fixedStep(kStep);
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
  }
  bench::reportTimes(state, micros, "us");
}
BENCHMARK(bareTowerStep)
    ->ArgNames({"debris", "boxes"})
    ->Args({0, 0})
    ->Args({40, 0})
    ->UseManualTime()
    ->Iterations(12000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
