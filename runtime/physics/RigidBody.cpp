/*
 * Keeps a dynamic body's settings and motion and reports them to the physics system. Setters that
 * change mass, gravity, constraints, sweeping or debris go through settingsChanged(), which does
 * nothing until onAttached() has set system_; drag and the spin cap are just stored. Forces add up
 * in force_ and torque_, while impulses and set velocities alter the velocity at once and raise
 * motionChanged_. Velocities pass through the constraint factors on their way in.
 */
#include "runtime/physics/RigidBody.h"

#include <cmath>

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {
// NaN fails v > 0 and infinity fails isfinite(), so both become 0 like a negative value.
float nonNegative(float v) { return v > 0 && std::isfinite(v) ? v : 0; }
bool has(RigidBodyConstraints set, RigidBodyConstraints flag) { return any(set & flag); }
}  // namespace

RigidBody::~RigidBody() {
  if (system_) system_->impl_->removeBody(*this);
}

void RigidBody::onAttached() {
  system_ = &PhysicsSystem::of(world());
  system_->impl_->addBody(*this);
}

void RigidBody::onActiveChanged(bool) { settingsChanged(); }

void RigidBody::settingsChanged() {
  if (system_) system_->impl_->bodyChanged(*this);
}

void RigidBody::setMass(float kilograms) {
  kilograms = nonNegative(kilograms);
  if (kilograms == mass_) return;
  mass_ = kilograms;
  settingsChanged();
}

void RigidBody::setUseGravity(bool on) {
  if (on == useGravity_) return;
  useGravity_ = on;
  settingsChanged();
}

void RigidBody::setDrag(float perSecond) { drag_ = nonNegative(perSecond); }

void RigidBody::setAngularDrag(float perSecond) { angularDrag_ = nonNegative(perSecond); }

void RigidBody::setConstraints(RigidBodyConstraints c) {
  // Bits outside the six flags are dropped first, so they cannot make equal constraints look
  // different.
  c = c & RigidBodyConstraints::FreezeAll;
  if (c == constraints_) return;
  constraints_ = c;
  // Motion along a newly frozen axis is lost for good: with FreezePositionY, (3, 5, 0) becomes (3,
  // 0, 0), and lifting the freeze later does not restore the 5.
  velocity_ = Vec3::scale(velocity_, linearFactor());
  angularVelocity_ = Vec3::scale(angularVelocity_, angularFactor());
  settingsChanged();
}

void RigidBody::setContinuousCollision(bool on) {
  if (on == continuousCollision_) return;
  continuousCollision_ = on;
  settingsChanged();
}

void RigidBody::setDebris(bool on) {
  if (on == debris_) return;
  debris_ = on;
  settingsChanged();
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
  maxAngularVelocity_ = nonNegative(radiansPerSecond);
}

void RigidBody::setVelocity(Vec3 v) {
  velocity_ = Vec3::scale(v, linearFactor());
  motionChanged_ = true;
}

void RigidBody::setAngularVelocity(Vec3 radiansPerSecond) {
  angularVelocity_ = Vec3::scale(radiansPerSecond, angularFactor());
  motionChanged_ = true;
}

void RigidBody::addForce(Vec3 force) { force_ += force; }

void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
  force_ += force;
  // The lever arm starts at the centre of mass: a force of (0, 10, 0) applied 2 m along x from it
  // adds a torque of (0, 0, 20).
  torque_ += Vec3::cross(worldPoint - centerOfMass(), force);
}

void RigidBody::addTorque(Vec3 torque) { torque_ += torque; }

void RigidBody::addImpulse(Vec3 impulse) {
  if (mass_ <= 0) return;
  velocity_ += Vec3::scale(impulse, linearFactor()) * (1.0f / mass_);
  motionChanged_ = true;
}

void RigidBody::addImpulseAtPosition(Vec3 impulse, Vec3 worldPoint) {
  // addImpulse() has the same test, but returning here also keeps a body without mass from
  // queueing spin.
  if (mass_ <= 0) return;
  addImpulse(impulse);
  if (!(system_ && system_->impl_->applySpinNow(*this, impulse, worldPoint)))
    pendingSpin_.push_back({impulse, worldPoint});
}

Vec3 RigidBody::centerOfMass() const {
  if (system_) return system_->impl_->centerOfMass(*this);
  return transform().position();
}

Vec3 RigidBody::linearFactor() const {
  return {has(constraints_, RigidBodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
          has(constraints_, RigidBodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
          has(constraints_, RigidBodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

Vec3 RigidBody::angularFactor() const {
  return {has(constraints_, RigidBodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
          has(constraints_, RigidBodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
          has(constraints_, RigidBodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

}  // namespace rt
