// Behaviour: game logic on a SceneObject, called by the runtime.
//
// Lifecycle, in order (see World for the frame):
//   awake      when the object is created or first activated (once)
//   onEnable   each time the behaviour becomes enabled on an active object
//   start      first frame, before the first update (once)
//   update     every frame while enabled on an active object
//   onDisable  when disabled or its object deactivated
//   onDestroy  when destroyed (end of frame, or scene unload)
// Contacts (from the physics layer) reach every behaviour of both objects.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <typeindex>

#include "runtime/scene/Component.h"
#include "runtime/scene/StepRoutine.h"

namespace rt {

class Collider;

// The identity of a scheduled operation: a member function of a behaviour.
struct OperationKey {
  std::type_index type = typeid(void);
  std::array<unsigned char, 16> bytes{};
  bool operator==(const OperationKey& o) const { return type == o.type && bytes == o.bytes; }

  template <class B>
  static OperationKey of(void (B::*fn)()) {
    static_assert(sizeof(fn) <= 16);
    OperationKey k;
    k.type = typeid(fn);
    std::memcpy(k.bytes.data(), &fn, sizeof(fn));
    return k;
  }
};

class Behaviour : public Component {
 public:
  // --- lifecycle hooks (override what you need) ---
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onCollisionEnter(Collider& other) {}
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}
  virtual void onApplicationPause(bool paused) {}

  // --- DelayedCall: one of this behaviour's operations after game seconds ---
  template <class B>
  void invoke(void (B::*fn)(), float delay) {
    scheduleCall(OperationKey::of(fn), bindSelf(fn), delay, -1.0f);
  }
  // First after `delay`, then every `period` (at most once per frame).
  template <class B>
  void invokeRepeating(void (B::*fn)(), float delay, float period) {
    scheduleCall(OperationKey::of(fn), bindSelf(fn), delay, period);
  }
  template <class B>
  void cancelInvoke(void (B::*fn)()) {
    OperationKey key = OperationKey::of(fn);
    cancelCalls(&key);
  }
  void cancelAllInvokes() { cancelCalls(nullptr); }
  template <class B>
  bool isInvoking(void (B::*fn)()) const {
    return hasCall(OperationKey::of(fn));
  }

  // --- StepRoutine ---
  // Runs the routine up to its first wait, then on the main loop. Refused (with
  // a warning) while the object is inactive, as the routine could never run.
  void startRoutine(StepRoutine routine);
  void stopAllRoutines();

  bool hasStarted() const { return started_; }
  bool isAwake() const { return awoken_; }

 private:
  template <class B>
  std::function<void()> bindSelf(void (B::*fn)()) {
    B* self = static_cast<B*>(this);
    return [self, fn] { (self->*fn)(); };
  }
  void scheduleCall(OperationKey key, std::function<void()> fn, float delay, float period);
  void cancelCalls(const OperationKey* key);
  bool hasCall(const OperationKey& key) const;

  friend class World;
  friend class SceneObject;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;  // onEnable ran without a matching onDisable
  // Set by the first call or routine this behaviour schedules: most never do,
  // and their destruction then has no lists to search.
  bool scheduledCalls_ = false;
  bool startedRoutines_ = false;
};

// The class-wide `Instance` rule: the first live copy claims the slot; a second
// copy created while the first lives destroys its own object and returns false.
template <class T>
bool claimInstance(Ref<T>& slot, T* self);

}  // namespace rt
