/*
 * Reaches the transform, world and name through the owning object, and applies the enabled switch.
 */
#include "runtime/scene/Component.h"

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"

namespace rt {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
const std::string& Component::name() const { return object_->name(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // A behaviour is reported to the world instead of getting onEnabledChanged; either way enabled_
  // already holds the new value.
  if (auto* b = dynamic_cast<Behaviour*>(this))
    world().behaviourEnabledChanged(*b);
  else
    onEnabledChanged();
}

}  // namespace rt
