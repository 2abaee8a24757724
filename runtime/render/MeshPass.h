// MeshPass: draws lit meshes with a material, for the 3D scene (perspective,
// from the main camera) and for models under a canvas (orthographic, in
// canvas units). Needs a current OpenGL ES 3.0 context.
#pragma once

#include <string>

#include "runtime/math/math.h"
#include "runtime/render/GlProgram.h"
#include "runtime/render/GpuMeshCache.h"
#include "runtime/render/Lighting.h"
#include "runtime/render/Material.h"

namespace rt {

class MeshPass {
 public:
  bool init(std::string* error);
  // Starts a run of draws. `eye` is the eye position (w = 1) or, for an
  // orthographic view, the direction towards the viewer (w = 0).
  void begin(const Mat4& viewProjection, Vec4 eye, const Lighting& lighting);
  void draw(const GpuMeshCache::Entry& mesh, const Mat4& model, const Material& material);
  void end();

 private:
  GlProgram program_;
  GLint model_ = -1, viewProjection_ = -1, normalMatrix_ = -1, eye_ = -1;
  GLint color_ = -1, secondColor_ = -1, emission_ = -1, rim_ = -1, surface_ = -1, pattern_ = -1;
  GLint lightDirection_ = -1, lightColor_ = -1, skyAmbient_ = -1, groundAmbient_ = -1;
  const Material* lastMaterial_ = nullptr;
};

// The matrix that carries normals through `model`: the cofactors of its 3 x 3
// part (the inverse transpose up to a positive factor, so the shader's
// normalisation finishes it), column-major. Also returns the determinant's
// sign: a mirroring transform turns the winding round.
void normalMatrix(const Mat4& model, float out[9], bool& mirrors);

}  // namespace rt
