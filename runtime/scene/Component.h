// Component: something attached to a SceneObject (a renderer, a collider, a
// rigid body, a widget, a behaviour). It is owned by its object and destroyed
// with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/scene/Ref.h"

namespace rt {

class Behaviour;
class SceneObject;
class World;
class Transform;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;

  // Components that can be switched off (renderers, colliders, behaviours).
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Set once the component's object was destroyed or it was removed.
  bool isBeingDestroyed() const { return destroying_; }

  // True for a component whose destructor gives something back to a system
  // of the World (a physics body, a playing voice). An unloaded scene's
  // objects without one are freed at the end of the next frame instead of in
  // the frame that loads the next scene; the others go at once.
  virtual bool releasesOnDestruction() const { return false; }

 protected:
  // Called after the component has been attached to its object.
  virtual void onAttached() {}
  // Called when enabled() changes (behaviours use onEnable / onDisable instead).
  virtual void onEnabledChanged() {}
  // Called when the object's active-in-hierarchy state changes.
  virtual void onActiveChanged(bool activeInHierarchy) {}

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool destroying_ = false;
  uint64_t creationIndex_ = 0;
  size_t typeSlot_ = 0;       // index in World's by-type registry
  size_t behaviourSlot_ = 0;  // index in World's update order (behaviours only)
  // Set when attached: this component as a behaviour (nullptr for others),
  // and its type's list in World's by-type registry, so that the World's
  // bookkeeping of a whole scene needs no cast and no type lookup per component.
  Behaviour* behaviour_ = nullptr;
  std::vector<Component*>* typeList_ = nullptr;
};

}  // namespace rt
