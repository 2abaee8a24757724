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
#include <LinearMath/btConvexHullComputer.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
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
  const PhysicsSystem& physics() const { return physics_; }
  // What the bare baseline mirrors.
  const std::vector<SceneObject*>& rings() const { return rings_; }
  const std::vector<MeshCollider*>& platforms() const { return platforms_; }
  const std::vector<SceneObject*>& debris() const { return debris_; }
  const SceneObject& ball() const { return *ball_; }
  const SphereCollider& ballSphere() const { return *sphere_; }
  const RigidBody& ballBody() const { return *body_; }
  int levelsClimbed() const { return levels_; }
  int highestRing() const { return highest_; }
  // The force and torque each piece of debris was thrown with, when that
  // throw is for the coming step (they act in one step only).
  struct Push {
    Vec3 force, torque;
  };
  const std::vector<Push>* pushesForThisStep() const {
    return pushedAt_ == prepared_ - 1 ? &pushes_ : nullptr;
  }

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
    ++prepared_;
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
    pushes_.resize(debris_.size());
    pushedAt_ = prepared_;
    for (size_t i = 0; i < debris_.size(); ++i) {
      SceneObject* piece = debris_[i];
      float a = 2.39996f * float(i), y = 1 - 2 * (float(i) + 0.5f) / float(debris_.size());
      float ring = std::sqrt(std::max(0.0f, 1 - y * y));
      piece->transform().setPosition(at + Vec3{ring * std::cos(a), y, ring * std::sin(a)} * 0.3f);
      auto* body = piece->getComponent<RigidBody>();
      body->setVelocity({});
      body->setAngularVelocity({});
      pushes_[i].force = Vec3{draw(), 1, draw()} * 250.0f;
      pushes_[i].torque = Vec3{draw(), 1, draw()} * 250'000'000.0f;
      body->addForce(pushes_[i].force);
      body->addTorque(pushes_[i].torque);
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
  std::vector<Push> pushes_;
  int pushedAt_ = -1;  // the value of prepared_ when the pieces were last thrown
  int prepared_ = 0;   // beforeStep calls so far
  bool falling_ = false;
  bool restoring_ = false;
};

void BallScript::onCollisionEnter(Collider& other) { tower_->landed(other); }
void BallScript::onTriggerExit(Collider& other) { tower_->passed(other); }

// What both benchmarks report about the scene Bullet stepped, averaged over
// the timed steps, so a reader sees both step the same bodies: the objects
// in the Bullet world, how many of them are awake, the ring pieces among
// them, and the pairs touching after the step.
struct SceneCounts {
  double bodies = 0, active = 0, kinematic = 0, touching = 0;
  size_t steps = 0;
  void add(int bodiesNow, int activeNow, int kinematicNow, int touchingNow) {
    bodies += bodiesNow;
    active += activeNow;
    kinematic += kinematicNow;
    touching += touchingNow;
    ++steps;
  }
  void report(benchmark::State& state) const {
    const double n = steps ? double(steps) : 1;
    state.counters["bullet_bodies"] = bodies / n;
    state.counters["active_bodies"] = active / n;
    state.counters["kinematic_in_reach"] = kinematic / n;
    state.counters["touching_pairs"] = touching / n;
  }
};

// The runtime's view of the step just taken. Its ring pieces rest as far as
// Bullet knows (they are placed, never integrated) and its moving bodies
// never sleep, so the awake ones are the dynamic bodies in the world.
void addRuntimeCounts(SceneCounts& counts, const PhysicsSystem::Stats& st) {
  counts.add(st.bodiesInBulletWorld, st.bodiesInBulletWorld - st.kinematicInReach,
             st.kinematicInReach, st.touchingPairs);
}

void towerStep(benchmark::State& state) {
  Tower tower(int(state.range(0)), state.range(1) != 0);
  for (int i = 0; i < 300; ++i) {  // settle, fill caches
    tower.beforeStep();
    tower.physics().fixedStep(kStep);
  }
  std::vector<double> micros;
  micros.reserve(size_t(state.max_iterations));
  SceneCounts counts;
  for (auto _ : state) {
    tower.beforeStep();
    auto t0 = std::chrono::steady_clock::now();
    tower.physics().fixedStep(kStep);
    auto t1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    addRuntimeCounts(counts, tower.physics().stats());
  }
  bench::reportTimes(state, micros, "us");
  counts.report(state);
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

// The baseline: plain Bullet stepping the bodies the runtime's Bullet world
// steps, with none of the runtime around it. `make bench` prints the
// runtime's step as a multiple of this one, so the figure is what the
// runtime's layer costs on top of Bullet.
//
// Mirrored, every step, from the tower as the runtime's step is about to
// find it:
//  - Which bodies are in the world. The runtime keeps out the ring pieces no
//    moving body can reach this step and the moving bodies nothing can reach
//    (after ten such steps in a row; they fly free outside Bullet). The
//    baseline holds exactly those: it works the reach out again here by the
//    runtime's rule, untimed: each moving body's bounds grown by how far it
//    can get this step, met by a ring's and then a piece's reach sphere and
//    by the piece's bounds turned with it. Leaving the rest in would make
//    Bullet step 549 turning pieces the runtime never gives it, which is
//    what this baseline once did (the ratio read 0.02).
//  - Their shapes: the same hulls (corners only, 2 mm margin), a platform
//    as one convex hull while it is a trigger and as the compound of its
//    sectors' hulls once solid, the walls as compounds, the ball's sphere
//    and the debris spheres or boxes with their margins.
//  - Their activation: ring pieces are kinematic and resting (Bullet neither
//    integrates them nor renews their bounds), moving bodies never sleep.
//  - Their moves: the ring pieces' poses set directly, with no velocity, and
//    their broadphase bounds 10 cm loose, renewed when a piece leaves them;
//    the ball's and the pieces' poses, speeds and this step's forces; spin
//    capped as the runtime caps it.
//  - Body and world settings: masses, friction 0.6, no bounce, frozen axes,
//    swept collision of the ball with the same radius, damping, no
//    gyroscopic term, six solver passes, the split impulse and error
//    settings, collision groups (ring pieces meet only moving bodies, debris
//    never meets debris), the walls the ball was told to ignore (by
//    Bullet's own per-object ignore list).
// Not mirrored, because it is the runtime's own work, which the ratio is
// there to show: finding the reach, placing the bodies and renewing their
// bounds (here untimed), moving the bodies that fly free, contact events,
// the pair filter, the cheaper trigger test (a plain trigger gets Bullet's
// manifolds, also for debris falling through a platform) and the
// face-plane test of debris spheres against hulls (plain Bullet runs its
// convex test).
//
// Only Bullet's step is timed. Both benchmarks report the counts of
// SceneCounts side by side (touching pairs differ a little: the two test
// triggers differently). This one fails when in any step its world holds
// other bodies or ring pieces than the runtime's, so the ratio never
// compares two different scenes.
class BareTower {
 public:
  BareTower(const Tower& tower, bool boxDebris) : tower_(tower) {
    world_.setGravity({0, -9.81f, 0});
    world_.setForceUpdateAllAabbs(false);
    world_.getDispatchInfo().m_useContinuous = true;
    world_.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    world_.getSolverInfo().m_erp2 = 0.8f;
    world_.getSolverInfo().m_numIterations = 6;

    MeshPtr platformMesh = makeAnnulusSector(0.5f, 1.95f, 0.2f, 0, 360, 48);
    MeshPtr wallMesh = makeAnnulusSector(0.48f, 2.02f, 0.36f, 0, 30, 2);
    platformHull_ = hullOf(platformMesh->positions);
    platformParts_ = partsOf(*platformMesh);
    wallParts_ = partsOf(*wallMesh);
    const float platformReach = reachOf(*platformMesh), wallReach = reachOf(*wallMesh);
    for (const SceneObject* ring : tower.rings()) {
      Ring bare{ring, pieces_.size(), 0, 0};
      for (size_t k = 0; k < ring->childCount(); ++k) {
        const SceneObject* object = ring->child(k);
        const auto* collider = object->getComponent<MeshCollider>();
        const bool platform = object->name() == "platform";
        Piece p;
        p.object = object;
        p.collider = collider;
        p.platform = platform;
        p.reach = platform ? platformReach : wallReach;
        p.shape = platform ? shapeOfPlatform(*collider) : wallParts_.get();
        p.body = makeBody(p.shape, 0);
        setTrigger(*p.body, collider->isTrigger());
        bare.reach = std::max(bare.reach, object->transform().localPosition().length() + p.reach);
        pieces_.push_back(p);
      }
      bare.end = pieces_.size();
      rings_.push_back(bare);
    }

    ball_.object = &tower.ball();
    ball_.rb = &tower.ballBody();
    ballShape_ = std::make_unique<btSphereShape>(tower.ballSphere().radius());
    ballRadius_ = tower.ballSphere().radius();
    ballCenter_ = tower.ballSphere().center();
    ballGravity_ = ball_.rb->useGravity();
    ball_.body = makeBody(ballShape_.get(), ball_.rb->mass());
    applyBallSettings();
    if (boxDebris) {
      auto box = std::make_unique<btBoxShape>(btVector3{0.05f, 0.05f, 0.05f});
      box->setMargin(0.025f);  // half the thinnest half side, as the runtime's small boxes
      debrisShape_ = std::move(box);
    } else {
      debrisShape_ = std::make_unique<btSphereShape>(0.05f);
    }
    for (const SceneObject* piece : tower.debris()) {
      Moving d;
      d.object = piece;
      d.rb = piece->getComponent<RigidBody>();
      d.debris = true;
      d.body = makeBody(debrisShape_.get(), d.rb->mass());
      debris_.push_back(d);
    }
    // Moving bodies start in the world, ring pieces wait for something near.
    moving_.push_back(&ball_);
    for (Moving& d : debris_) moving_.push_back(&d);
    for (Moving* m : moving_) addMoving(*m);
  }
  ~BareTower() {
    for (auto& body : bodies_)
      if (body->isInWorld()) world_.removeRigidBody(body.get());
  }

  // The tower's state now, into the bare world.
  void mirror() {
    for (Piece& p : pieces_) {
      if (!p.platform) continue;
      btCollisionShape* shape = shapeOfPlatform(*p.collider);
      if (p.shape != shape) {
        // A new shape: its pairs and their contacts go; it comes back in when near.
        removePiece(p);
        p.shape = shape;
        p.body->setCollisionShape(shape);
      }
      setTrigger(*p.body, p.collider->isTrigger());
    }
    mirrorBallSettings();
    for (Piece& p : pieces_)
      if (!p.ignoredByBall)
        p.ignoredByBall = tower_.physics().isIgnoringCollision(tower_.ballSphere(), *p.collider);

    const std::vector<Tower::Push>* pushes = tower_.pushesForThisStep();
    placeMoving(ball_, tower_.ballSphere().center(), nullptr);
    for (size_t i = 0; i < debris_.size(); ++i)
      placeMoving(debris_[i], {}, pushes ? &(*pushes)[i] : nullptr);

    // Where the moving bodies can get this step: their bounds, their motion
    // and 10 cm for contact distances; a swept body also what a collision
    // with the fastest body could add.
    boxes_.clear();
    float fastest = 0;
    for (const Moving* m : moving_)
      fastest = std::max(fastest, m->body->getLinearVelocity().length());
    for (Moving* m : moving_) {
      btVector3 lo, hi;
      m->body->getCollisionShape()->getAabb(m->body->getWorldTransform(), lo, hi);
      float speed = m->body->getLinearVelocity().length() + (9.81f + m->forceAcceleration) * kStep;
      if (m->body->getCcdMotionThreshold() > 0) speed += 2 * fastest;
      const float pad = speed * kStep + 0.1f;
      const btVector3 grow(pad, pad, pad);
      m->box = int(boxes_.size());
      boxes_.push_back({lo - grow, hi + grow, m->debris, false});
    }

    // The ring pieces in reach: in the world at their poses; the rest out.
    for (const Ring& ring : rings_) {
      const bool near = touchesSphere(ring.object->transform().position(), ring.reach);
      for (size_t i = ring.begin; i < ring.end; ++i) {
        Piece& p = pieces_[i];
        const Vec3 at = p.object->transform().position();
        if (!near || !touchesSphere(at, p.reach)) {
          removePiece(p);
          continue;
        }
        const Quat q = p.object->transform().rotation();
        const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(at.x, at.y, at.z));
        // The box of the shape's own bounds turned with it.
        btVector3 localLo, localHi;
        p.shape->getAabb(btTransform::getIdentity(), localLo, localHi);
        const btMatrix3x3& basis = pose.getBasis();
        const btVector3 centre = basis * ((localLo + localHi) * 0.5f) + pose.getOrigin();
        const btVector3 half = basis.absolute() * ((localHi - localLo) * 0.5f);
        if (!reachBox(centre - half, centre + half)) {
          removePiece(p);
          continue;
        }
        if (!p.body->isInWorld()) {
          world_.addRigidBody(p.body, kKinematicGroup, kDynamicGroup | kDebrisGroup);
          p.body->forceActivationState(ISLAND_SLEEPING);
          p.looseMin = p.looseMax = btVector3(0, 0, 0);
        }
        p.body->setWorldTransform(pose);
        p.body->setInterpolationWorldTransform(pose);
        const btVector3 boundsLo = centre - half, boundsHi = centre + half;
        const bool inside = boundsLo.x() >= p.looseMin.x() && boundsLo.y() >= p.looseMin.y() &&
                            boundsLo.z() >= p.looseMin.z() && boundsHi.x() <= p.looseMax.x() &&
                            boundsHi.y() <= p.looseMax.y() && boundsHi.z() <= p.looseMax.z();
        if (!inside) {
          const btVector3 slack(0.1f, 0.1f, 0.1f);
          p.looseMin = boundsLo - slack;
          p.looseMax = boundsHi + slack;
          broadphase_.setAabb(p.body->getBroadphaseHandle(), p.looseMin, p.looseMax, &dispatcher_);
        }
      }
    }

    // The walls the ball ignores, on Bullet's ignore lists while they are in
    // the world (the lists are searched one by one, and the ball ignores
    // hundreds of walls by the end of a level).
    for (Piece& p : pieces_) {
      const bool listed = p.ignoredByBall && p.body->isInWorld();
      if (listed == p.listed) continue;
      p.listed = listed;
      ball_.body->setIgnoreCollisionCheck(p.body, listed);
      p.body->setIgnoreCollisionCheck(ball_.body, listed);
      // A pair found before goes with its contacts; Bullet makes none for it again.
      if (listed && ball_.body->isInWorld())
        broadphase_.getOverlappingPairCache()->removeOverlappingPair(
            ball_.body->getBroadphaseHandle(), p.body->getBroadphaseHandle(), &dispatcher_);
    }

    // Moving bodies nothing can reach leave after ten steps in a row.
    for (size_t a = 0; a < boxes_.size(); ++a)
      for (size_t b = a + 1; b < boxes_.size(); ++b)
        if (!(boxes_[a].debris && boxes_[b].debris) &&
            overlap(boxes_[a], boxes_[b].lo, boxes_[b].hi))
          boxes_[a].reached = boxes_[b].reached = true;
    for (Moving* m : moving_) {
      if (boxes_[size_t(m->box)].reached) {
        m->freeSteps = 0;
        addMoving(*m);
      } else if (m->body->isInWorld() && ++m->freeSteps >= 10) {
        world_.removeRigidBody(m->body);
      }
    }
  }

  void step(float dt) { world_.stepSimulation(dt, 0, dt); }

  int bodies() const { return world_.getNumCollisionObjects(); }
  int kinematicInWorld() const {
    int n = 0;
    for (const Piece& p : pieces_) n += p.body->isInWorld();
    return n;
  }
  int active() const {
    int n = 0;
    for (int i = 0; i < world_.getNumCollisionObjects(); ++i)
      n += world_.getCollisionObjectArray()[i]->isActive();
    return n;
  }
  // Pairs with a contact point at or below zero after the step (or within
  // 2 mm, once touching), counted as the runtime counts them: trigger pairs
  // only where the ball is one of the two (debris hears nothing).
  int touchingPairs() {
    current_.clear();
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if ((!a->hasContactResponse() || !b->hasContactResponse()) && a != ball_.body &&
          b != ball_.body)
        continue;
      float nearest = 1;
      for (int k = 0; k < m->getNumContacts(); ++k)
        nearest = std::min(nearest, float(m->getContactPoint(k).getDistance()));
      const auto key = a < b ? std::pair(a, b) : std::pair(b, a);
      const bool before = std::binary_search(previous_.begin(), previous_.end(), key);
      if (nearest <= 0 || (before && nearest <= PhysicsSystem::kContactHoldDistance))
        current_.push_back(key);
    }
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    previous_.swap(current_);
    return int(previous_.size());
  }

 private:
  static constexpr int kDynamicGroup = 1, kKinematicGroup = 2, kDebrisGroup = 4;

  struct Piece {
    const SceneObject* object = nullptr;
    const MeshCollider* collider = nullptr;
    btRigidBody* body = nullptr;
    btCollisionShape* shape = nullptr;
    bool platform = false;
    bool ignoredByBall = false;  // the runtime ignores the pair of it and the ball
    bool listed = false;         // it is on the ball's ignore list
    float reach = 0;             // the farthest mesh point from the piece's origin
    btVector3 looseMin{0, 0, 0}, looseMax{0, 0, 0};
  };
  struct Ring {
    const SceneObject* object;
    size_t begin, end;  // its pieces
    float reach;        // the farthest any of its pieces gets from its origin
  };
  struct Moving {
    const SceneObject* object = nullptr;
    const RigidBody* rb = nullptr;
    btRigidBody* body = nullptr;
    bool debris = false;
    int freeSteps = 0;
    int box = -1;
    float forceAcceleration = 0;
  };
  struct Box {
    btVector3 lo, hi;
    bool debris, reached;
  };

  btCollisionShape* shapeOfPlatform(const MeshCollider& c) const {
    return c.convex() ? static_cast<btCollisionShape*>(platformHull_.get()) : platformParts_.get();
  }
  static void setTrigger(btRigidBody& body, bool trigger) {
    const int flags = body.getCollisionFlags();
    body.setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                   : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  void removePiece(Piece& p) {
    if (p.body->isInWorld()) world_.removeRigidBody(p.body);
  }
  void addMoving(Moving& m) {
    if (m.body->isInWorld()) return;
    if (m.debris)
      world_.addRigidBody(m.body, kDebrisGroup, kDynamicGroup | kKinematicGroup);
    else
      world_.addRigidBody(m.body, kDynamicGroup, kDynamicGroup | kKinematicGroup | kDebrisGroup);
  }

  // The ball's sphere, gravity and sweep as its collider and body say now. A
  // new shape or gravity brings it back into the world, as in the runtime.
  void mirrorBallSettings() {
    const SphereCollider& sphere = tower_.ballSphere();
    const bool reshaped = sphere.radius() != ballRadius_ || !(sphere.center() == ballCenter_);
    const bool regravitated = ball_.rb->useGravity() != ballGravity_;
    if (!reshaped && !regravitated) return;
    if (reshaped) {
      // Its pairs and their contacts go with the old shape.
      if (ball_.body->isInWorld()) world_.removeRigidBody(ball_.body);
      ballRadius_ = sphere.radius();
      ballCenter_ = sphere.center();
      ballShape_->setUnscaledRadius(ballRadius_);
    }
    ballGravity_ = ball_.rb->useGravity();
    applyBallSettings();
    addMoving(ball_);
  }
  void applyBallSettings() {
    btRigidBody& b = *ball_.body;
    const float mass = ball_.rb->mass();
    btVector3 inertia;
    ballShape_->calculateLocalInertia(mass, inertia);
    b.setMassProps(mass, inertia);
    b.updateInertiaTensor();
    if (ballGravity_) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(world_.getGravity());
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity({0, 0, 0});
    }
    b.setLinearFactor({0, 1, 0});  // x and z frozen
    b.setAngularFactor(0);         // no turning
    const float swept = ballRadius_ - std::min(0.004f, 0.1f * ballRadius_);
    b.setCcdMotionThreshold(0.25f * swept);
    b.setCcdSweptSphereRadius(swept);
  }

  // A moving body where the tower has it, with its speeds, this step's push
  // (the torque turned into spin at once) and the spin cap.
  void placeMoving(Moving& m, Vec3 center, const Tower::Push* push) {
    btRigidBody& b = *m.body;
    const Transform& t = m.object->transform();
    const Quat q = t.rotation();
    const Vec3 at = t.position() + q.rotate(center);
    const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(at.x, at.y, at.z));
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    const Vec3 v = m.rb->velocity(), w = m.rb->angularVelocity();
    b.setLinearVelocity(btVector3(v.x, v.y, v.z) * b.getLinearFactor());
    b.setAngularVelocity(btVector3(w.x, w.y, w.z) * b.getAngularFactor());
    b.clearForces();
    m.forceAcceleration = 0;
    if (push) {
      b.applyCentralForce({push->force.x, push->force.y, push->force.z});
      m.forceAcceleration = push->force.length() / m.rb->mass();
      const btVector3 torque(push->torque.x, push->torque.y, push->torque.z);
      b.setAngularVelocity(b.getAngularVelocity() +
                           b.getInvInertiaTensorWorld() * (torque * b.getAngularFactor()) * kStep);
    }
    const float cap = m.rb->maxAngularVelocity();
    if (const float spin = b.getAngularVelocity().length(); spin > cap)
      b.setAngularVelocity(b.getAngularVelocity() * (cap / spin));
  }

  static bool overlap(const Box& box, const btVector3& lo, const btVector3& hi) {
    return box.lo.x() <= hi.x() && lo.x() <= box.hi.x() && box.lo.y() <= hi.y() &&
           lo.y() <= box.hi.y() && box.lo.z() <= hi.z() && lo.z() <= box.hi.z();
  }
  bool touchesSphere(Vec3 c, float r) const {
    for (const Box& box : boxes_) {
      auto gap = [](float v, float lo, float hi) {
        return v < lo ? lo - v : (v > hi ? v - hi : 0.0f);
      };
      const float dx = gap(c.x, box.lo.x(), box.hi.x()), dy = gap(c.y, box.lo.y(), box.hi.y()),
                  dz = gap(c.z, box.lo.z(), box.hi.z());
      if (dx * dx + dy * dy + dz * dz <= r * r) return true;
    }
    return false;
  }
  // Whether a ring piece's box meets any moving body's; marks those it meets.
  bool reachBox(const btVector3& lo, const btVector3& hi) {
    bool any = false;
    for (Box& box : boxes_)
      if (overlap(box, lo, hi)) any = box.reached = true;
    return any;
  }

  static float reachOf(const Mesh& mesh) {
    float reach = 0;
    for (Vec3 p : mesh.positions) reach = std::max(reach, p.length());
    return reach;
  }
  // The hull of the points' corners, with the thin margin.
  std::unique_ptr<btConvexHullShape> hullOf(const std::vector<Vec3>& points) {
    std::vector<float> coords;
    for (Vec3 p : points) coords.insert(coords.end(), {p.x, p.y, p.z});
    btConvexHullComputer corners;
    corners.compute(coords.data(), int(3 * sizeof(float)), int(points.size()), 0, 0);
    auto hull = std::make_unique<btConvexHullShape>();
    for (int i = 0; i < corners.vertices.size(); ++i) hull->addPoint(corners.vertices[i], false);
    hull->setMargin(0.002f);
    hull->recalcLocalAabb();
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
  btRigidBody* makeBody(btCollisionShape* shape, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = 0.6f;
    info.m_restitution = 0;
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* body = bodies_.back().get();
    body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (mass > 0) {
      body->setActivationState(DISABLE_DEACTIVATION);
      // Each step keeps 1 / (1 + 0.05 dt) of the spin: the bodies' angular drag.
      const double keep = 1.0 / (1.0 + 0.05 * double(kStep));
      body->setDamping(0, float(1.0 - std::pow(keep, 1.0 / double(kStep))));
    } else {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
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
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<Piece> pieces_;
  std::vector<Ring> rings_;
  Moving ball_;
  std::vector<Moving> debris_;
  std::vector<Moving*> moving_;  // the ball, then the debris
  float ballRadius_ = 0;
  Vec3 ballCenter_{};
  bool ballGravity_ = true;
  std::vector<Box> boxes_;
  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> previous_, current_;
};

void bareTowerStep(benchmark::State& state) {
  Tower tower(int(state.range(0)), state.range(1) != 0);
  BareTower bare(tower, state.range(1) != 0);
  std::vector<double> micros;
  micros.reserve(size_t(state.max_iterations));
  // One step of both; returns the bare step's time. Both step the same
  // scene from the start, so the bare world knows how long each body has
  // been out of reach.
  auto stepBoth = [&] {
    tower.beforeStep();
    bare.mirror();
    auto t0 = std::chrono::steady_clock::now();
    bare.step(kStep);
    auto t1 = std::chrono::steady_clock::now();
    tower.physics().fixedStep(kStep);
    return std::chrono::duration<double>(t1 - t0).count();
  };
  for (int i = 0; i < 300; ++i) stepBoth();  // settle, fill caches
  SceneCounts counts;
  int misses = 0;
  for (auto _ : state) {
    double seconds = stepBoth();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    const PhysicsSystem::Stats st = tower.physics().stats();
    counts.add(bare.bodies(), bare.active(), bare.kinematicInWorld(), bare.touchingPairs());
    if (bare.bodies() != st.bodiesInBulletWorld || bare.kinematicInWorld() != st.kinematicInReach)
      ++misses;
  }
  if (misses > 0) {
    // The ratio would compare different scenes: the runtime's rule of reach
    // (or what it keeps in the world) changed and the mirror above did not.
    state.SkipWithError(("the bare world held other bodies than the runtime's in " +
                         std::to_string(misses) + " steps")
                            .c_str());
    return;
  }
  bench::reportTimes(state, micros, "us");
  counts.report(state);
  state.counters["mirror_misses"] = misses;
}
BENCHMARK(bareTowerStep)
    ->ArgNames({"debris", "boxes"})
    ->Args({0, 0})
    ->Args({40, 0})
    ->Args({40, 1})
    ->UseManualTime()
    ->Iterations(12000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
