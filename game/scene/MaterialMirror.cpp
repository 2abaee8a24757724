/*
 * Compares materials every frame and assigns only on a difference; a source without a material
 * changes nothing.
 */
#include "game/scene/MaterialMirror.h"

namespace game {

void MaterialMirror::update() {
  rt::MeshRenderer* from = source.get();
  rt::MeshRenderer* to = object().getComponent<rt::MeshRenderer>();
  if (from && to && from->material && to->material != from->material) to->material = from->material;
}

}  // namespace game
