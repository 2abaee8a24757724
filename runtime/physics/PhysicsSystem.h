// PhysicsSystem: the World's rigid-body physics (one Bullet world per World)
// and the 2D bodies of interface objects.
//
// Made on demand by the first collider or body (or world.system<PhysicsSystem>()).
// It never appears in game headers with Bullet types: everything Bullet lives
// in PhysicsWorld, behind this class.
//
// One step (fixedStep, run by World::frame once per fixed step), in order:
//   1. Pending changes take effect: colliders added, removed, enabled or
//      disabled, activated or deactivated, reshaped (radius, centre, mesh,
//      convex, trigger, scale), bodies added or removed, body settings changed.
//   2. Dynamic bodies: a transform moved by game code since the last step
//      moves the body; velocities set by the game, queued impulses at points,
//      and this step's forces and torques are applied; spin is capped.
//   3. Colliders without a RigidBody are kinematic objects following their
//      world transforms (children of turning rings included). Each one that a
//      dynamic body can reach within this step is placed at its transform's
//      pose (only when that pose changed); those out of every body's reach
//      wait outside the Bullet world, so a tall tower costs what its few
//      nearby pieces cost. Likewise a dynamic body that nothing can reach
//      this step flies free outside the Bullet world (after a few such steps
//      in a row), integrated the way Bullet would.
//   4. Bullet steps exactly once by dt (no substeps), gravity (0, -9.81, 0).
//   5. Dynamic bodies' world poses and velocities are written back.
//   6. 2D bodies integrate (semi-implicit Euler) in their canvas plane.
//   7. Contact events: the pairs of colliders with a contact point at or
//      below zero distance in any of their manifolds (for a trigger: whose
//      shapes overlap) are compared with the previous step's; new solid pairs
//      get onCollisionEnter, new pairs with a trigger get onTriggerEnter, and
//      trigger pairs that stopped touching get onTriggerExit. A pair that
//      touched stays touching while it is within kContactHoldDistance, so a
//      body resting on a surface does not flicker. Events go, in this order
//      (solid entered, trigger entered, trigger left, each sorted by the
//      colliders' creation order), to every behaviour (disabled ones too) of
//      both colliders' objects while they are active. Handlers may change
//      colliders, add or destroy bodies and objects: those changes wait for
//      the next step. A pair whose collider was destroyed, disabled or
//      deactivated, or that was ignored, is dropped without an event. Trigger
//      pairs where neither object has a behaviour are not measured at all.
//
// Debris bodies (RigidBody::setDebris) never meet one another, so a cloud of
// pieces costs what each piece costs against the tower, and a piece far from
// everything but other pieces flies free; against convex mesh parts a debris
// sphere is tested with the parts' face planes (DebrisHullAlgorithm.h).
//
// Kinematic colliders are placed, not driven: they push with their overlap,
// never with a velocity made up from their motion, so a ring turning under a
// resting ball does not drag it along.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/math/math.h"
#include "runtime/scene/World.h"

namespace rt {

class Collider;
class PhysicsWorld;

class PhysicsSystem : public WorldSystem {
 public:
  // A pair that touched counts as touching while a contact point is within
  // this distance (metres); entering always needs a point at or below zero.
  static constexpr float kContactHoldDistance = 0.002f;

  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void fixedStep(float dt) override;

  // No contacts and no events between these two colliders (ignore = true)
  // until either is destroyed, or again (ignore = false). Takes effect at
  // once, also for continuous collision detection; a pair touching now is
  // dropped without an event.
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool isIgnoringCollision(const Collider& a, const Collider& b) const;

  Vec3 gravity() const;
  void setGravity(Vec3 g);
  // Gravity of 2D bodies in canvas units per second squared (default 9.81 down).
  Vec2 gravity2D() const;
  void setGravity2D(Vec2 g);

  // What the last step did, for tests and benchmarks.
  struct Stats {
    int bodiesInBulletWorld = 0;  // kinematic and dynamic objects Bullet stepped
    int kinematicColliders = 0;   // colliders following transforms (in or out of reach)
    int kinematicInReach = 0;     // of those, the ones in the Bullet world
    int dynamicBodies = 0;        // in the Bullet world or flying free
    int touchingPairs = 0;
  };
  Stats stats() const;

  // The physics of `world`, made if it does not exist yet.
  static PhysicsSystem& of(World& world) { return world.system<PhysicsSystem>(); }

 private:
  friend class Collider;
  friend class RigidBody;
  friend class RigidBody2D;
  std::unique_ptr<PhysicsWorld> impl_;
};

}  // namespace rt
