/*
 * Joins the physics system's 2D bodies on attach, leaves them on destruction, and keeps the mass
 * positive because addImpulse() divides by it.
 */
#include "runtime/physics/RigidBody2D.h"

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/World.h"

namespace rt {

RigidBody2D::~RigidBody2D() {
  if (system_) system_->impl_->remove2D(*this);
}

void RigidBody2D::onAttached() {
  system_ = &PhysicsSystem::of(world());
  system_->impl_->add2D(*this);
}

void RigidBody2D::setMass(float mass) {
  if (mass > 0 && std::isfinite(mass)) mass_ = mass;
}

}  // namespace rt
