// RigidBody: makes its object's collider a dynamic body moved by physics.
//
// The body uses the first collider on its own object (add it before or after
// the body); other colliders on that object follow it as kinematic shapes and
// never touch it. A body without a collider still falls and spins (with the
// inertia of a unit cube) but touches nothing. Mass 0 makes it behave like no
// body at all: its collider follows the transform and it does not fall.
//
// Added at run time (debris), the body starts from the object's world pose at
// the next step, at rest unless a velocity or impulse was given. Physics
// writes the object's world position and rotation after every step; moving
// the transform from game code moves the body there (velocity kept).
//
// Units: metres, kilograms, seconds, newtons; angular values in radians per
// second about world axes.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"

namespace rt {

class PhysicsSystem;
struct BodySlot;

// Axes that physics may not move or turn the body along. A frozen axis has a
// factor of exactly 0: forces, impulses, gravity, contacts and set velocities
// leave that coordinate bit for bit as it was.
enum class RigidBodyConstraints : uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = 0b000111,
  FreezeRotation = 0b111000,
  FreezeAll = 0b111111,
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
  return RigidBodyConstraints(uint8_t(a) | uint8_t(b));
}
constexpr RigidBodyConstraints operator&(RigidBodyConstraints a, RigidBodyConstraints b) {
  return RigidBodyConstraints(uint8_t(a) & uint8_t(b));
}
constexpr RigidBodyConstraints operator~(RigidBodyConstraints a) {
  return RigidBodyConstraints(uint8_t(~uint8_t(a)) & uint8_t(RigidBodyConstraints::FreezeAll));
}
constexpr bool any(RigidBodyConstraints c) { return c != RigidBodyConstraints::None; }

class RigidBody : public Component {
 public:
  bool releasesOnDestruction() const override { return true; }  // leaves its system
  RigidBody() = default;
  ~RigidBody() override;

  // ---- settings (take effect at the next step) ----
  float mass() const { return mass_; }
  // Negative masses count as 0 (kinematic).
  void setMass(float kilograms);
  bool isKinematic() const { return mass_ <= 0; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  // Each step scales the velocity by 1 / (1 + drag * dt).
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);
  RigidBodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidBodyConstraints c);
  // Sweeps the body's motion each step so it cannot pass through thin solid
  // colliders (never stops at triggers or ignored pairs).
  bool continuousCollision() const { return continuousCollision_; }
  void setContinuousCollision(bool on);
  // The spin is capped at this before every step (radians per second; 7 by
  // default, so huge torques on small debris give a lively tumble, not a blur).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond);
  // Debris (small pieces thrown about for looks) collides with colliders and
  // with bodies that are not debris, never with other debris, and meets
  // convex mesh shapes as their face planes, with sharp edges (cheaper, and
  // the same to the eye at a piece's size; see DebrisHullAlgorithm.h).
  bool isDebris() const { return debris_; }
  void setDebris(bool on);

  // ---- motion (takes effect at once; read back after every step) ----
  Vec3 velocity() const { return velocity_; }
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(Vec3 radiansPerSecond);
  // Acts during the next step only: the velocity changes by F / m * dt (the
  // spin by the inverse inertia times the torque times dt).
  void addForce(Vec3 force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint);
  void addTorque(Vec3 torque);
  // Changes the velocity now by J / m.
  void addImpulse(Vec3 impulse);
  // Changes the velocity now; the spin about the centre of mass changes now
  // when the body is already simulated, otherwise at the next step.
  void addImpulseAtPosition(Vec3 impulse, Vec3 worldPoint);

  // The world position physics turns the body about.
  Vec3 centerOfMass() const;

 private:
  friend class PhysicsWorld;
  void onAttached() override;
  void onActiveChanged(bool activeInHierarchy) override;
  void settingsChanged();
  Vec3 linearFactor() const;
  Vec3 angularFactor() const;

  float mass_ = 1.0f;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  RigidBodyConstraints constraints_ = RigidBodyConstraints::None;
  bool continuousCollision_ = false;
  float maxAngularVelocity_ = 7.0f;
  bool debris_ = false;

  Vec3 velocity_{};
  Vec3 angularVelocity_{};
  Vec3 force_{};  // this step's, cleared after it
  Vec3 torque_{};
  bool motionChanged_ = false;  // velocity set since the last step: wake and push it
  struct PointImpulse {
    Vec3 impulse;
    Vec3 worldPoint;
  };
  std::vector<PointImpulse> pendingSpin_;  // turning parts waiting for the body to exist

  PhysicsSystem* system_ = nullptr;
  BodySlot* slot_ = nullptr;
};

}  // namespace rt
