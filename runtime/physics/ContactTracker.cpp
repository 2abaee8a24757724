/*
 * Turns the contacts of a finished step into enter and exit events by comparing two sorted lists
 * of pairs. update() gathers touching pairs into current_ through consider(), sorts them, walks
 * them against previous_, then swaps the lists so that this step becomes the next one's past.
 * consider() also searches previous_, which therefore has to stay sorted between updates; the
 * forget methods erase in place and keep that order.
 */
#include "runtime/physics/ContactTracker.h"

#include <algorithm>

#include "runtime/physics/BodySlot.h"
#include "runtime/physics/FilteringDispatcher.h"

namespace rt {

bool ContactTracker::touchedBefore(uint64_t lo, uint64_t hi) const {
  // Ordering and samePair look at the serials alone, so the probe needs no colliders.
  Pair probe{lo, hi, nullptr, nullptr, false};
  auto it = std::lower_bound(previous_.begin(), previous_.end(), probe);
  return it != previous_.end() && it->samePair(probe);
}

void ContactTracker::consider(const BodySlot* s0, const BodySlot* s1, float nearest) {
  if (!s0 || !s1 || !s0->collider || !s1->collider || s0->dead || s1->dead) return;
  const bool first = s0->serial < s1->serial;
  const BodySlot* lo = first ? s0 : s1;
  const BodySlot* hi = first ? s1 : s0;
  // With a hold of 0.02, a gap of 0.01 counts only if the pair is in previous_; at zero or below
  // it always counts.
  if (nearest > 0 && !(nearest <= hold_ && touchedBefore(lo->serial, hi->serial))) return;
  current_.push_back(
      {lo->serial, hi->serial, lo->collider, hi->collider, s0->trigger || s1->trigger});
}

const std::vector<ContactTracker::Event>& ContactTracker::update(
    const FilteringDispatcher& dispatcher) {
  current_.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m =
        const_cast<FilteringDispatcher&>(dispatcher).getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const BodySlot* s0 = slotOf(m->getBody0());
    const BodySlot* s1 = slotOf(m->getBody1());
    // Trigger pairs are measured apart (below), never by manifolds.
    if (!s0 || !s1 || s0->trigger || s1->trigger) continue;
    float nearest = m->getContactPoint(0).getDistance();
    for (int p = 1; p < points; ++p)
      nearest = std::min(nearest, m->getContactPoint(p).getDistance());
    consider(s0, s1, nearest);
  }
  for (const auto& t : dispatcher.triggerContacts()) consider(t.a, t.b, t.distance);
  std::sort(current_.begin(), current_.end());
  // Several manifolds can report the same pair. Sorting puts them side by side, so one entry
  // survives and the pair enters once.
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const Pair& a, const Pair& b) { return a.samePair(b); }),
                 current_.end());

  // Both lists are sorted by serials: walk them together. A pair that turned
  // from trigger to solid (or back) while touching counts as left and entered.
  solidEnters_.clear();
  triggerEnters_.clear();
  triggerExits_.clear();
  auto entered = [this](const Pair& p) {
    (p.trigger ? triggerEnters_ : solidEnters_)
        .push_back({p.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, p.a, p.b});
  };
  auto left = [this](const Pair& p) {
    // A solid pair that parts makes no event.
    if (p.trigger) triggerExits_.push_back({Kind::TriggerExit, p.a, p.b});
  };
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    // With previous 1-2, 1-3 and current 1-3, 2-3, the walk reports 1-2 as left, passes over 1-3
    // and reports 2-3 as entered.
    if (j == current_.size() || (i < previous_.size() && previous_[i] < current_[j])) {
      left(previous_[i++]);
    } else if (i == previous_.size() || current_[j] < previous_[i]) {
      entered(current_[j++]);
    } else {
      if (previous_[i].trigger != current_[j].trigger) {
        left(previous_[i]);
        entered(current_[j]);
      }
      ++i;
      ++j;
    }
  }
  events_.clear();
  events_.insert(events_.end(), solidEnters_.begin(), solidEnters_.end());
  events_.insert(events_.end(), triggerEnters_.begin(), triggerEnters_.end());
  events_.insert(events_.end(), triggerExits_.begin(), triggerExits_.end());
  std::swap(previous_, current_);
  return events_;
}

void ContactTracker::forget(uint64_t serial) {
  // A forgotten pair that is found touching at the next update counts as entered again.
  std::erase_if(previous_, [serial](const Pair& p) { return p.lo == serial || p.hi == serial; });
}

void ContactTracker::forgetPair(uint64_t serialA, uint64_t serialB) {
  uint64_t lo = std::min(serialA, serialB), hi = std::max(serialA, serialB);
  std::erase_if(previous_, [lo, hi](const Pair& p) { return p.lo == lo && p.hi == hi; });
}

}  // namespace rt
