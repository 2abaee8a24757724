// MeshPass: draws lit meshes with a material, for the 3D scene (perspective,
// from the main camera) and for models under a canvas (orthographic, in
// canvas units). Needs a current OpenGL ES 3.0 context.
//
// Three programs share one lighting model (see gl_shaders.h): matte pieces
// are lit per vertex (flat faces come out the same, and a pixel costs almost
// nothing, which matters on a software rasteriser at phone resolution);
// glossy materials (glossiness >= kPerPixelGloss) take their highlights per
// pixel for a clean specular and rim, and patterned ones also their pattern,
// in a program of their own so that plain glossy pieces do not pay for it.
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
  static constexpr float kPerPixelGloss = 0.5f;
  static bool litPerPixel(const Material& m) {
    return m.glossiness >= kPerPixelGloss || m.pattern != SurfacePattern::None;
  }

  bool init(std::string* error);
  // Starts a run of draws. `eye` is the eye position (w = 1) or, for an
  // orthographic view, the direction towards the viewer (w = 0). `mirrored`:
  // the view projection mirrors the picture (drawn upside down), so every
  // winding turns round.
  void begin(const Mat4& viewProjection, Vec4 eye, const Lighting& lighting, bool mirrored = false);
  void draw(const GpuMeshCache::Entry& mesh, const Mat4& model, const Material& material);
  void end();
  // The message of a program that could not be built since the last call
  // (empty when none failed).
  std::string takeError();
  // The highlight's colour and power, as the shaders' u_specular (the
  // patterned program tints the highlight per pixel).
  static Vec4 specularOf(const Material& m, Color light, bool tintPerPixel);

 private:
  struct Slots {
    GlProgram program;
    GLint model = -1, viewProjection = -1, normalMatrix = -1, eye = -1;
    GLint color = -1, secondColor = -1, emission = -1, rim = -1, surface = -1, pattern = -1;
    GLint lightDirection = -1, lightColor = -1, specular = -1, skyAmbient = -1, groundAmbient = -1,
          twoSided = -1;
    const Material* lastMaterial = nullptr;
    bool frameSet = false;  // the run's values are set (see begin)
    // Builds the program at its first use and looks up its uniforms.
    bool ready(std::string* error);
  };
  // The values of a run of draws, set in each program when it first draws.
  struct Frame {
    Mat4 viewProjection;
    Vec4 eye;
    Vec3 towardsLight;
    Color light, skyAmbient, groundAmbient;
  };
  void setFrame(Slots& s) const;
  Frame frame_;
  std::string error_;
  Slots vertexLit_, pixelLit_, patternLit_;
  Slots* current_ = nullptr;
  Color light_;
  bool mirrored_ = false;
};

// The matrix that carries normals through `model`: the cofactors of its 3 x 3
// part (the inverse transpose up to a positive factor, so the shader's
// normalisation finishes it), column-major. Also returns the determinant's
// sign: a mirroring transform turns the winding round.
void normalMatrix(const Mat4& model, float out[9], bool& mirrors);

}  // namespace rt
