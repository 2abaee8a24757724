// PairFilter: which pairs of Bullet objects may collide at all. Internal to
// runtime/physics.
//
// Refused: colliders on the same object (a body's extra shapes), and pairs
// the game asked to ignore. The filter sits in the broadphase (no pair, no
// manifold) and in FilteringDispatcher, which the continuous-collision sweeps
// also ask, so an ignored wall cannot stop a fast ball either.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <unordered_set>

#include "runtime/physics/BodySlot.h"

namespace rt {

class PairFilter : public btOverlapFilterCallback {
 public:
  static uint64_t key(uint64_t serialA, uint64_t serialB) {
    uint64_t lo = serialA < serialB ? serialA : serialB;
    uint64_t hi = serialA < serialB ? serialB : serialA;
    return (lo << 32) | (hi & 0xffffffffu);
  }

  bool allows(const BodySlot* a, const BodySlot* b) const {
    if (!a || !b) return true;
    if (a->object == b->object) return false;
    if (a->ignoreCount && b->ignoreCount) return !ignored_.count(key(a->serial, b->serial));
    return true;
  }

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    return allows(slotOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                  slotOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
  }

  // Both slots' ignore counts are kept by the caller.
  bool ignore(uint64_t a, uint64_t b) { return ignored_.insert(key(a, b)).second; }
  bool unignore(uint64_t a, uint64_t b) { return ignored_.erase(key(a, b)) > 0; }
  bool isIgnored(uint64_t a, uint64_t b) const { return ignored_.count(key(a, b)) > 0; }
  // Drops every pair of a destroyed collider; returns the partners' serials.
  template <class OnPartner>
  void forget(uint64_t serial, OnPartner&& onPartner) {
    for (auto it = ignored_.begin(); it != ignored_.end();) {
      uint64_t lo = *it >> 32, hi = *it & 0xffffffffu;
      if (lo == serial || hi == serial) {
        onPartner(lo == serial ? hi : lo);
        it = ignored_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  std::unordered_set<uint64_t> ignored_;
};

}  // namespace rt
