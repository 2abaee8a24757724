#include "runtime/physics/FilteringDispatcher.h"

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
  const float distance = shapeDistance(*a->getCollisionShape(), a->getWorldTransform(),
                                       *b->getCollisionShape(), b->getWorldTransform(), self.hold_);
  if (distance <= self.hold_) self.triggerContacts_.push_back({sa, sb, distance});
}

}  // namespace rt
