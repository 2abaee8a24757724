// ContactTracker: which collider pairs touch after a step, compared with the
// step before, as entered / left events. Internal to runtime/physics.
//
// A solid pair touches when one of its manifolds (a compound gives one per
// part) has a point at or below zero distance, a trigger pair when its shapes
// overlap; a pair that touched keeps touching while it stays within the hold
// distance, so resting contacts do not flicker in and out. Pairs are keyed and sorted by the
// colliders' serials, which makes the event order independent of Bullet's internal order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

class Collider;
class FilteringDispatcher;
struct BodySlot;

class ContactTracker {
 public:
  enum class Kind : uint8_t { CollisionEnter, TriggerEnter, TriggerExit };
  struct Event {
    Kind kind;
    Collider* a;  // the collider created first
    Collider* b;
  };

  explicit ContactTracker(float holdDistance) : hold_(holdDistance) {}

  // Reads the solid pairs' manifolds and the trigger pairs' distances after a
  // step; returns the events in delivery order (solid entered, trigger
  // entered, trigger left; each by serials). The reference stays valid until
  // the next update.
  const std::vector<Event>& update(const FilteringDispatcher& dispatcher);

  // A collider left the world or was destroyed: its pairs go without events.
  void forget(uint64_t serial);
  void forgetPair(uint64_t serialA, uint64_t serialB);

  size_t touchingCount() const { return previous_.size(); }

 private:
  struct Pair {
    uint64_t lo, hi;
    Collider* a;
    Collider* b;
    bool trigger;
    bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool samePair(const Pair& o) const { return lo == o.lo && hi == o.hi; }
  };
  bool touchedBefore(uint64_t lo, uint64_t hi) const;
  void consider(const BodySlot* s0, const BodySlot* s1, float nearest);

  float hold_;
  std::vector<Pair> previous_, current_;
  std::vector<Event> solidEnters_, triggerEnters_, triggerExits_, events_;
};

}  // namespace rt
