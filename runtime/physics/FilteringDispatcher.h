// FilteringDispatcher: Bullet's narrowphase, with our pair filter and a
// cheaper path for triggers. Internal to runtime/physics.
//
// Solid pairs get Bullet's contact manifolds as usual. A pair with a trigger
// gets no manifold: its shapes' distance is measured (trigger_distance.h) and
// kept for the contact tracker when it is within the hold distance, unless
// neither object has a behaviour that could hear of it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "runtime/physics/PairFilter.h"

namespace rt {

class FilteringDispatcher : public btCollisionDispatcher {
 public:
  struct TriggerContact {
    const BodySlot* a;
    const BodySlot* b;
    float distance;  // at or below zero: overlapping
  };

  FilteringDispatcher(btCollisionConfiguration* config, const PairFilter& filter,
                      float holdDistance);

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;

  // The trigger pairs of the last step within the hold distance.
  const std::vector<TriggerContact>& triggerContacts() const { return triggerContacts_; }

 private:
  static float sweptDistance(const btCollisionObject& a, const btCollisionObject& b, btScalar dt,
                             float hold);
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);

  const PairFilter& filter_;
  float hold_;
  std::vector<TriggerContact> triggerContacts_;
};

}  // namespace rt
