// PhysicsWorld: the Bullet world behind PhysicsSystem and the bookkeeping of
// colliders, bodies and 2D bodies. Internal to runtime/physics; the step's
// order is documented in PhysicsSystem.h.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "runtime/physics/BodySlot.h"
#include "runtime/physics/ContactTracker.h"
#include "runtime/physics/DebrisHullAlgorithm.h"
#include "runtime/physics/FilteringDispatcher.h"
#include "runtime/physics/PairFilter.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/PoseTree.h"
#include "runtime/physics/ReachRegion.h"
#include "runtime/physics/ShapeCache.h"
#include "runtime/scene/Ref.h"

namespace rt {

class Collider;
class RigidBody;
class RigidBody2D;

class PhysicsWorld {
 public:
  // Kinematic colliders within this distance of where a dynamic body can get
  // in one step are kept in the Bullet world (metres, on top of the body's
  // own motion; Bullet keeps contact points up to 0.02 m apart).
  static constexpr float kReachMargin = 0.1f;
  static constexpr float kFriction = 0.6f;
  // How much looser than its shape a kinematic collider's broadphase bounds
  // are (metres).
  static constexpr float kLooseBounds = 0.1f;
  // A dynamic body with nothing in reach for this many steps in a row leaves
  // the Bullet world and flies free until something comes near.
  static constexpr int kStepsBeforeFlyingFree = 10;

  explicit PhysicsWorld(const World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void step(float dt);

  // ---- called by the components ----
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderChanged(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b);
  void bodyChanged(RigidBody& b);
  // Applies the turning part of an impulse at a point now; false when the
  // body is not simulated yet.
  bool applySpinNow(RigidBody& b, Vec3 impulse, Vec3 worldPoint);
  Vec3 centerOfMass(const RigidBody& b) const;
  void add2D(RigidBody2D& b);
  void remove2D(RigidBody2D& b);

  void ignore(Collider& a, Collider& b, bool on);
  bool ignoring(const Collider& a, const Collider& b) const;
  Vec3 gravity() const;
  void setGravity(Vec3 g);
  Vec2 gravity2D() const { return gravity2D_; }
  void setGravity2D(Vec2 g) { gravity2D_ = g; }
  PhysicsSystem::Stats stats() const;

 private:
  struct PendingEvent {
    ContactTracker::Kind kind;
    Ref<Collider> a, b;
  };

  BodySlot& newSlot();
  void queue(BodySlot& s);
  void attachBody(RigidBody& b);
  void killSlot(BodySlot& s);
  void reconcile(BodySlot& s);
  // Builds the slot's shape for this world scale when it changed. Returns
  // false when the collider has no usable shape (no mesh, zero size).
  bool updateShape(BodySlot& s, Vec3 worldScale, bool& changed);
  void createBulletBody(BodySlot& s, BodySlot::Mode mode);
  void addToWorld(BodySlot& s);
  void removeFromWorld(BodySlot& s);
  void applyBodySettings(BodySlot& s);
  void placeAtTransform(BodySlot& s);
  void setKinematicPose(BodySlot& s, Vec3 position, Quat rotation, const btVector3& boundsMin,
                        const btVector3& boundsMax);
  void applyQueued();
  void prepareDynamics(float dt);
  void syncKinematics();
  void chooseFreeBodies();
  static void flyFree(BodySlot& s, float dt);
  void readBackDynamics();
  void step2D(float dt);
  void deliverEvents(const std::vector<ContactTracker::Event>& events);
  void deliverTo(Collider& self, const Ref<Collider>& other, ContactTracker::Kind kind);
  static void zeroKinematicVelocities(btDynamicsWorld* world, btScalar dt);

  const World& world_;
  PairFilter filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<FilteringDispatcher> dispatcher_;
  // Debris spheres against hulls, in both orders of the pair.
  std::unique_ptr<DebrisHullAlgorithm::CreateFunc> sphereHull_, hullSphere_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> bt_;
  std::unique_ptr<btBoxShape> unitCube_;  // inertia of bodies without collider
  ShapeCache shapes_;
  ContactTracker contacts_;
  PoseTree tree_;
  ReachRegion region_;

  std::vector<std::unique_ptr<BodySlot>> slots_;  // creation order
  std::vector<BodySlot*> queued_;
  std::vector<BodySlot*> dynamic_;           // dynamic slots, creation order
  std::vector<BodySlot*> kinematicInWorld_;  // kinematic slots now in the Bullet world
  std::vector<BodySlot*> scratch_;
  bool treeDirty_ = true;
  bool dynamicDirty_ = true;
  bool hasDeadSlots_ = false;
  uint64_t nextSerial_ = 1;
  uint64_t stepIndex_ = 0;

  std::vector<RigidBody2D*> bodies2D_;  // creation order
  Vec2 gravity2D_{0, -9.81f};

  std::vector<PendingEvent> pending_;
};

}  // namespace rt
