#include "runtime/physics/FilteringDispatcher.h"

#include <algorithm>
#include <cmath>

#include "runtime/physics/trigger_distance.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/SceneObject.h"

namespace rt {

namespace {

// Whether anything on the object hears contact events.
bool listens(const BodySlot* slot) {
  if (!slot || !slot->object) return false;
  for (const auto& c : slot->object->components())
    if (dynamic_cast<const Behaviour*>(c.get())) return true;
  return false;
}

}  // namespace

FilteringDispatcher::FilteringDispatcher(btCollisionConfiguration* config, const PairFilter& filter,
                                         float holdDistance)
    : btCollisionDispatcher(config), filter_(filter), hold_(holdDistance) {
  setNearCallback(&FilteringDispatcher::nearCallback);
}

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  return btCollisionDispatcher::needsCollision(a, b) && filter_.allows(slotOf(a), slotOf(b));
}

void FilteringDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs,
                                                    const btDispatcherInfo& info,
                                                    btDispatcher* dispatcher) {
  triggerContacts_.clear();
  btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
}

void FilteringDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                       const btDispatcherInfo& info) {
  auto& self = static_cast<FilteringDispatcher&>(dispatcher);
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!self.needsCollision(a, b)) return;
  if (a->hasContactResponse() && b->hasContactResponse()) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  // A pair that was solid until now drops Bullet's contact state with it.
  if (pair.m_algorithm) {
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
  }
  // A trigger only makes events; with no behaviour on either object to hear
  // them (falling debris in a ring's trigger) there is nothing to measure.
  const BodySlot* sa = slotOf(a);
  const BodySlot* sb = slotOf(b);
  if (!listens(sa) && !listens(sb)) return;
  float distance = shapeDistance(*a->getCollisionShape(), a->getWorldTransform(),
                                 *b->getCollisionShape(), b->getWorldTransform(), self.hold_);
  // Entering needs an overlap: a pair that starts the step apart, even by
  // less than the hold distance, is also tested along its way, or a body
  // starting a hair under a thin trigger would cross it unseen.
  if (distance > 0)
    distance = std::min(distance, sweptDistance(*a, *b, info.m_timeStep, self.hold_));
  if (distance <= self.hold_) self.triggerContacts_.push_back({sa, sb, distance});
}

// A fast body can cross a thin trigger between two steps (a jump sped up by
// a bounce, a break through a wall at 20 m/s): the pair is also tested along
// the way the bodies move during the step, in pieces no longer than the
// smaller shape is thick, so a crossing is always seen. The test goes on
// until the shapes overlap: coming within the hold distance is not entering.
float FilteringDispatcher::sweptDistance(const btCollisionObject& a, const btCollisionObject& b,
                                         btScalar dt, float hold) {
  auto velocityOf = [](const btCollisionObject& o) {
    const btRigidBody* body = btRigidBody::upcast(&o);
    return body && !body->isStaticOrKinematicObject() ? body->getLinearVelocity()
                                                      : btVector3(0, 0, 0);
  };
  btVector3 moveA = velocityOf(a) * dt, moveB = velocityOf(b) * dt;
  btVector3 relative = moveA - moveB;
  float travel = float(relative.length());
  if (travel <= 0) return hold + 1;
  auto sizeOf = [](const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 extent = hi - lo;
    return float(std::min(extent.x(), std::min(extent.y(), extent.z())));
  };
  float piece = std::max(0.01f, 0.5f * std::min(sizeOf(a), sizeOf(b)));
  if (travel <= piece) return hold + 1;
  int samples = std::min(64, int(std::ceil(travel / piece)));
  float best = hold + 1;
  for (int k = 1; k <= samples; ++k) {
    btScalar t = btScalar(k) / btScalar(samples);
    btTransform pa = a.getWorldTransform(), pb = b.getWorldTransform();
    pa.setOrigin(pa.getOrigin() + moveA * t);
    pb.setOrigin(pb.getOrigin() + moveB * t);
    best = std::min(best, shapeDistance(*a.getCollisionShape(), pa, *b.getCollisionShape(), pb, hold));
    if (best <= 0) break;
  }
  return best;
}

}  // namespace rt
