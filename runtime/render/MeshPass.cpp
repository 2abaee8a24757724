#include "runtime/render/MeshPass.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/render/gl_shaders.h"

namespace rt {

// Cofactors avoid a matrix inverse and so also work for a flattened model. Each is written with
// its sign folded into the order of the products. For a scale of (2, 1, 1) the diagonal is (1, 2,
// 2), which the scaling below turns into (0.5, 1, 1), in proportion to the inverse scale.
void normalMatrix(const Mat4& m, float out[9], bool& mirrors) {
  auto a = [&](int r, int c) { return m.at(r, c); };
  // Cofactor C(r, c); the normal matrix is C itself (column-major out[c*3+r]).
  float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
  float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
  float c10 = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
  float c11 = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
  float c12 = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
  float c20 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
  float c21 = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
  float c22 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
  float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
  mirrors = det < 0;
  const float c[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
  // Any positive factor will do; bring the largest entry to 1 so that a model
  // scaled to canvas units (a factor of thousands) stays in range of
  // reduced-precision shader arithmetic. The sign keeps normals outwards.
  float largest = 0;
  for (const auto& rowValues : c)
    for (float v : rowValues) largest = std::max(largest, std::fabs(v));
  // A model squashed to a line or a point has only zero cofactors; dividing by 1 then gives a zero
  // matrix rather than NaNs.
  float s = (mirrors ? -1.0f : 1.0f) / (largest > 0 ? largest : 1.0f);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) out[col * 3 + row] = s * c[row][col];
}

bool MeshPass::Slots::ready(std::string* error) {
  if (program.built()) return true;
  if (!program.ensureBuilt(error)) return false;
  model = program.uniform("u_model");
  viewProjection = program.uniform("u_viewProjection");
  normalMatrix = program.uniform("u_normalMatrix");
  eye = program.uniform("u_eye");
  color = program.uniform("u_color");
  secondColor = program.uniform("u_secondColor");
  emission = program.uniform("u_emission");
  rim = program.uniform("u_rim");
  surface = program.uniform("u_surface");
  pattern = program.uniform("u_pattern");
  lightDirection = program.uniform("u_lightDirection");
  lightColor = program.uniform("u_lightColor");
  specular = program.uniform("u_specular");
  skyAmbient = program.uniform("u_skyAmbient");
  groundAmbient = program.uniform("u_groundAmbient");
  twoSided = program.uniform("u_twoSided");
  return true;
}

bool MeshPass::init(std::string* error) {
  using namespace shaders;
  const std::string vertexLit = std::string(kMeshVertexHeader) + kMeshLighting + kMeshVertexLitMain;
  // The per-pixel programs share one source; the patterned one adds the
  // pattern code, which plain glossy pieces then do not pay for.
  auto pixelLit = [](bool patterns) {
    const std::string define = patterns ? "#define PATTERNS 1\n" : "";
    return std::pair{std::string(kMeshVertexHeader) + define + kMeshLighting + kMeshPixelLitVertexMain,
                     std::string(kMeshPixelLitFragmentHeader) + define + kMeshLighting + kMeshPixelLitFragmentMain};
  };
  const auto [plainVertex, plainFragment] = pixelLit(false);
  const auto [patternVertex, patternFragment] = pixelLit(true);
  // Built at their first draw (see GlProgram::ensureBuilt).
  vertexLit_.program.define("mesh (per vertex)", vertexLit, kMeshVertexLitFragment);
  pixelLit_.program.define("mesh (per pixel)", plainVertex, plainFragment);
  patternLit_.program.define("mesh (patterned)", patternVertex, patternFragment);
  (void)error;
  return true;
}

std::string MeshPass::takeError() { return std::exchange(error_, {}); }

void MeshPass::begin(const Mat4& viewProjection, Vec4 eye, const Lighting& l, bool mirrored) {
  mirrored_ = mirrored;
  light_ = l.light;
  frame_ = {viewProjection, eye, l.towardsLight.normalized(), l.light, l.skyAmbient, l.groundAmbient};
  // Each program takes the run's values when it first draws in it.
  for (Slots* s : {&vertexLit_, &pixelLit_, &patternLit_}) s->frameSet = false;
  current_ = nullptr;  // the next draw picks and binds its program
}

void MeshPass::setFrame(Slots& s) const {
  const Frame& f = frame_;
  glUniformMatrix4fv(s.viewProjection, 1, GL_FALSE, f.viewProjection.m);
  glUniform4f(s.eye, f.eye.x, f.eye.y, f.eye.z, f.eye.w);
  glUniform3f(s.lightDirection, f.towardsLight.x, f.towardsLight.y, f.towardsLight.z);
  glUniform3f(s.lightColor, f.light.r, f.light.g, f.light.b);
  glUniform3f(s.skyAmbient, f.skyAmbient.r, f.skyAmbient.g, f.skyAmbient.b);
  glUniform3f(s.groundAmbient, f.groundAmbient.r, f.groundAmbient.g, f.groundAmbient.b);
  s.lastMaterial = nullptr;
  s.frameSet = true;
}

void MeshPass::draw(const GpuMeshCache::Entry& mesh, const Mat4& model, const Material& m) {
  Slots* s = m.pattern != SurfacePattern::None ? &patternLit_ : litPerPixel(m) ? &pixelLit_ : &vertexLit_;
  if (s != current_) {
    // A program that cannot be built draws nothing (its error is reported once).
    if (!s->ready(&error_)) return;
    s->program.use();
    if (!s->frameSet) setFrame(*s);
    current_ = s;
  }
  float nm[9];
  bool mirrors = false;
  normalMatrix(model, nm, mirrors);
  glUniformMatrix4fv(s->model, 1, GL_FALSE, model.m);
  glUniformMatrix3fv(s->normalMatrix, 1, GL_FALSE, nm);
  if (&m != s->lastMaterial) {
    // Materials are shared by many renderers: set them only when they change.
    glUniform4f(s->color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform4f(s->secondColor, m.secondColor.r, m.secondColor.g, m.secondColor.b, m.secondColor.a);
    glUniform4f(s->emission, m.emission.r, m.emission.g, m.emission.b, m.emission.a);
    glUniform4f(s->rim, m.rim.r, m.rim.g, m.rim.b, m.rim.a);
    glUniform4f(s->surface, clamp01(m.glossiness), clamp01(m.metallic), m.unlit ? 1.0f : 0.0f,
                m.patternScale > 0.05f ? m.patternScale : 0.05f);
    glUniform1i(s->pattern, int(m.pattern));
    glUniform1f(s->twoSided, m.doubleSided ? 1.0f : 0.0f);
    const Vec4 h = specularOf(m, light_, s == &patternLit_);
    glUniform4f(s->specular, h.x, h.y, h.z, h.w);
    s->lastMaterial = &m;
  }
  if (m.doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  glFrontFace(mesh.frontIsClockwise != (mirrors != mirrored_) ? GL_CW : GL_CCW);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}

// Without gloss or lighting the highlight is black. Otherwise strength runs from 0.25 to 1 and the
// exponent from 12 to 110; the factor 1.442695 is 1 / ln 2, which converts an exponent of base e
// to base 2. Gloss 0.5 gives strength 0.625 and power 61 * 1.442695, about 88.
Vec4 MeshPass::specularOf(const Material& m, Color light, bool tintPerPixel) {
  const float gloss = clamp01(m.glossiness);
  if (gloss <= 0 || m.unlit) return {0, 0, 0, 1};
  const float strength = 0.25f + 0.75f * gloss;
  // A metal's highlight takes its colour (patterned pieces tint per pixel).
  const float metallic = tintPerPixel ? 0 : clamp01(m.metallic);
  // Metallic 0 leaves the light's colour alone; metallic 1 multiplies it by 1.6 times the base
  // colour, so a channel of 0.5 gives 0.8.
  auto tint = [&](float c) { return 1 + (c * 1.6f - 1) * metallic; };
  const float powerLog2 = (12 + (110 - 12) * gloss) * 1.442695f;
  return {light.r * strength * tint(m.color.r), light.g * strength * tint(m.color.g),
          light.b * strength * tint(m.color.b), powerLog2};
}

// Unbinding the vertex array keeps later index-buffer bindings from changing the last mesh's. The
// material pointers are not owned, so none is held past the run.
void MeshPass::end() {
  glBindVertexArray(0);
  vertexLit_.lastMaterial = nullptr;
  pixelLit_.lastMaterial = nullptr;
  patternLit_.lastMaterial = nullptr;
  current_ = nullptr;
}

}  // namespace rt
