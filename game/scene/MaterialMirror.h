// MaterialMirror: keeps this object's MeshRenderer in the material of another
// renderer. A spike's blades follow the colour the game gives the spike's
// first child, which is the only renderer the game recolours.
#pragma once

#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/World.h"

namespace game {

class MaterialMirror : public rt::Behaviour {
 public:
  rt::Ref<rt::MeshRenderer> source;

  void update() override;
};

}  // namespace game
