/*
 * Forwards calls to the PhysicsWorld built in the constructor, which holds all the physics state.
 */
#include "runtime/physics/PhysicsSystem.h"

#include "runtime/physics/PhysicsWorld.h"

namespace rt {

PhysicsSystem::PhysicsSystem(World& world) : impl_(std::make_unique<PhysicsWorld>(world)) {}

// Defaulted here because unique_ptr needs the complete PhysicsWorld to delete it; the header only
// declares it.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::fixedStep(float dt) { impl_->step(dt); }

// Does nothing if both are the same collider or either has no slot.
void PhysicsSystem::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  impl_->ignore(a, b, ignore);
}

bool PhysicsSystem::isIgnoringCollision(const Collider& a, const Collider& b) const {
  return impl_->ignoring(a, b);
}

Vec3 PhysicsSystem::gravity() const { return impl_->gravity(); }
void PhysicsSystem::setGravity(Vec3 g) { impl_->setGravity(g); }
Vec2 PhysicsSystem::gravity2D() const { return impl_->gravity2D(); }
void PhysicsSystem::setGravity2D(Vec2 g) { impl_->setGravity2D(g); }
PhysicsSystem::Stats PhysicsSystem::stats() const { return impl_->stats(); }

}  // namespace rt
