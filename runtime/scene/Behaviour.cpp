/*
 * Passes a behaviour's routine and delayed-call requests on to its world, with the behaviour
 * itself as owner.
 */
#include "runtime/scene/Behaviour.h"

#include "runtime/scene/World.h"

namespace rt {

void Behaviour::startRoutine(StepRoutine routine) { world().startRoutine(*this, std::move(routine)); }
void Behaviour::stopAllRoutines() { world().stopRoutines(*this); }

void Behaviour::scheduleCall(OperationKey key, std::function<void()> fn, float delay, float period) {
  world().scheduleCall(*this, key, std::move(fn), delay, period);
}
// A null key, as cancelAllInvokes passes, stands for every call of this behaviour.
void Behaviour::cancelCalls(const OperationKey* key) { world().cancelCalls(*this, key); }
bool Behaviour::hasCall(const OperationKey& key) const { return world().hasCall(*this, key); }

}  // namespace rt
