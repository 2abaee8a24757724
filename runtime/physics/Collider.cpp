/*
 * Links a collider to the physics system of its world, joined on attachment and left on
 * destruction. Until then system_ is null, so setters merely store their values.
 */
#include "runtime/physics/Collider.h"

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/World.h"

namespace rt {

Collider::~Collider() {
  if (system_) system_->impl_->removeCollider(*this);
}

void Collider::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  shapeChanged();
}

RigidBody* Collider::attachedRigidBody() const { return slot_ ? slot_->body : nullptr; }

void Collider::shapeChanged() {
  if (system_) system_->impl_->colliderChanged(*this);
}

void Collider::onAttached() {
  system_ = &PhysicsSystem::of(world());
  system_->impl_->addCollider(*this);
}

// Enabling and activation take the same route as a new shape.
void Collider::onEnabledChanged() { shapeChanged(); }

void Collider::onActiveChanged(bool) { shapeChanged(); }

}  // namespace rt
