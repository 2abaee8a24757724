// EffectPass: trails and particles of the 3D scene, rebuilt as camera-facing
// geometry every frame and drawn in two batches (blended, then additive)
// after the opaque scene, depth-tested but not depth-written. Needs a current
// OpenGL ES 3.0 context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/render/GlProgram.h"
#include "runtime/render/StreamBufferPool.h"

namespace rt {

class ParticleSystem;
class TrailRenderer;

class EffectPass {
 public:
  ~EffectPass();
  bool init(std::string* error);
  // The message of a program that could not be built since the last call
  // (empty when none failed).
  std::string takeError();
  // `eye`, `right` and `up` are the camera's position and screen axes in world space.
  void begin(Vec3 eye, Vec3 right, Vec3 up);
  void add(const TrailRenderer& trail, double now);
  void add(const ParticleSystem& particles);
  // Draws what was added; returns the number of draw calls.
  int draw(const Mat4& viewProjection, StreamBufferPool& streams);

 private:
  struct Vertex {
    float x, y, z;
    uint8_t rgba[4];
    float u, v, round;
  };
  void quad(std::vector<Vertex>& out, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);

  GlProgram program_;
  GLint viewProjection_ = -1;
  std::string error_;
  GLuint vao_ = 0;
  std::vector<Vertex> blended_, additive_;
  Vec3 eye_, right_, up_;
};

}  // namespace rt
