/*
 * Builds a popup from a template and returns it, or null when the template cannot be instantiated.
 */
#include "game/core/floating_text.h"

#include "runtime/ui/Text.h"

namespace game {

rt::SceneObject* showFloatingText(rt::World& world, const FloatingTextSpec& spec) {
  rt::SceneObject* popup = world.instantiate("textParent");
  if (!popup) return nullptr;
  // Parented before scaling and placing, because the local scale and local position below are
  // relative to the parent.
  if (spec.parent) popup->setParent(spec.parent, true);
  if (rt::SceneObject* label = popup->child(0))
    if (auto* t = label->getComponent<rt::Text>()) t->setText(spec.message);
  popup->transform().setLocalScale({spec.scale, spec.scale, spec.scale});
  if (spec.useWorldPosition)
    popup->transform().setPosition(spec.worldPosition);
  else
    popup->transform().setLocalPosition(spec.localPosition);
  if (spec.lifetime > 0) world.destroy(*popup, spec.lifetime);
  return popup;
}

}  // namespace game
