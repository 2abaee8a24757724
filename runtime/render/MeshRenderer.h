// MeshRenderer: shows a Mesh with a Material at its object's transform. In the
// 3D scene it is drawn from the main camera; under a Canvas it is drawn in the
// canvas's own units, lit the same way (3D models in the interface).
#pragma once

#include "runtime/geometry/Mesh.h"
#include "runtime/render/Material.h"
#include "runtime/scene/Component.h"

namespace rt {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}

  // Nothing is drawn while either is missing.
  MeshPtr mesh;
  MaterialPtr material;
};

}  // namespace rt
