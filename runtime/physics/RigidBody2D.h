// RigidBody2D: a body for interface objects (coins flying to the counter).
//
// It moves its object in the x/y plane of its canvas: the x and y of the
// object's world position, in canvas units; z is left alone. Gravity is
// PhysicsSystem::gravity2D() (9.81 units/s² down by default) times the
// gravity scale. It collides with nothing. Each physics step: velocity +=
// (gravity * scale + force / mass) * dt, then velocity *= 1 / (1 + drag * dt),
// then position += velocity * dt (read from the transform, so game code may
// move the object between steps). Inactive objects do not move.
#pragma once

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"

namespace rt {

class PhysicsSystem;

class RigidBody2D : public Component {
 public:
  bool releasesOnDestruction() const override { return true; }  // leaves its system
  RigidBody2D() = default;
  ~RigidBody2D() override;

  float mass() const { return mass_; }
  // Masses at or below zero are refused (kept as they were).
  void setMass(float mass);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale) { gravityScale_ = scale; }
  float drag() const { return drag_; }
  void setDrag(float perSecond) { drag_ = perSecond < 0 ? 0 : perSecond; }

  Vec2 velocity() const { return velocity_; }
  void setVelocity(Vec2 v) { velocity_ = v; }
  // Acts during the next step only.
  void addForce(Vec2 force) { force_ += force; }
  // Changes the velocity now by J / m.
  void addImpulse(Vec2 impulse) { velocity_ += impulse * (1.0f / mass_); }

 private:
  friend class PhysicsWorld;
  void onAttached() override;

  float mass_ = 1.0f;
  float gravityScale_ = 1.0f;
  float drag_ = 0.0f;
  Vec2 velocity_{};
  Vec2 force_{};
  PhysicsSystem* system_ = nullptr;
};

}  // namespace rt
