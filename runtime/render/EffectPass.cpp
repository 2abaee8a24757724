/*
 * Turns trails and particles into coloured world-space triangles and draws them from one streamed
 * vertex upload. A frame runs begin(), then the add() calls, then draw(). begin() stores the
 * camera vectors that add() builds quads from and empties two vertex lists; add() picks a list by
 * the material's blend mode. draw() joins the lists into one, so the next frame has to start with
 * begin() again.
 */
#include "runtime/render/EffectPass.h"

#include <algorithm>
#include <utility>

#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/render/gl_shaders.h"
#include "runtime/scene/SceneObject.h"

namespace rt {

namespace {

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 127.5, then 128.
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

EffectPass::~EffectPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Compiles nothing, so it returns true even for a bad shader; that error surfaces in draw() and is
// fetched with takeError().
bool EffectPass::init(std::string* error) {
  // Built at its first draw (see GlProgram::ensureBuilt).
  program_.define("effect", shaders::kEffectVertex, shaders::kEffectFragment);
  (void)error;
  glGenVertexArrays(1, &vao_);
  return true;
}

std::string EffectPass::takeError() { return std::exchange(error_, {}); }

void EffectPass::begin(Vec3 eye, Vec3 right, Vec3 up) {
  eye_ = eye;
  right_ = right;
  up_ = up;
  blended_.clear();
  additive_.clear();
}

void EffectPass::quad(std::vector<Vertex>& out, const Vertex& a, const Vertex& b, const Vertex& c,
                      const Vertex& d) {
  out.insert(out.end(), {a, b, c, a, c, d});
}

void EffectPass::add(const TrailRenderer& trail, double now) {
  std::vector<TrailRenderer::Point> pts = trail.ribbon();
  // One point has no direction, and the division by size() - 1 below needs at least two.
  if (pts.size() < 2) return;
  Color tint = trail.material ? trail.material->color : Color::white();
  bool additive = trail.material && trail.material->blend == BlendMode::Additive;
  std::vector<Vertex>& out = additive ? additive_ : blended_;
  float life = trail.time > 1e-4f ? trail.time : 1e-4f;

  // Each point gets two vertices, across the ribbon and facing the camera.
  std::vector<Vertex> left(pts.size()), rightSide(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    // An end point stands in for its own missing neighbour, so the direction there comes from one
    // segment; inner points span both.
    Vec3 prev = pts[i > 0 ? i - 1 : i].position;
    Vec3 next = pts[i + 1 < pts.size() ? i + 1 : i].position;
    Vec3 along = next - prev;
    Vec3 toEye = eye_ - pts[i].position;
    Vec3 side = Vec3::cross(along, toEye).normalized();
    // A usable side has length 1. A much shorter one means the ribbon runs straight at the eye or
    // its points coincide, so the camera's right axis supplies the width.
    if (side.lengthSquared() < 0.5f) side = right_;
    // With a life of 2 s, a point 0.5 s old has age 0.25, so widths from 0.4 to 0 give 0.3 there.
    float age = clamp01(float(now - pts[i].time) / life);
    float width = lerp(trail.startWidth, trail.endWidth, age);
    Color c = multiply(Color::lerp(trail.startColor, trail.endColor, age), tint);
    uint8_t rgba[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    Vec3 a = pts[i].position + side * (width * 0.5f);
    Vec3 b = pts[i].position - side * (width * 0.5f);
    float v = float(i) / float(pts.size() - 1);
    left[i] = {a.x, a.y, a.z, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0, v, 0};
    rightSide[i] = {b.x, b.y, b.z, {rgba[0], rgba[1], rgba[2], rgba[3]}, 1, v, 0};
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) quad(out, left[i], rightSide[i], rightSide[i + 1], left[i + 1]);
}

void EffectPass::add(const ParticleSystem& ps) {
  if (ps.particles().empty()) return;
  Color tint = ps.material ? ps.material->color : Color::white();
  // Without a material particles are additive, whereas trails without one are blended.
  bool additive = !ps.material || ps.material->blend == BlendMode::Additive;
  std::vector<Vertex>& out = additive ? additive_ : blended_;
  // Local particles follow the system's transform, but only their centres do: the size below is
  // not scaled by it.
  Mat4 local = ps.worldSpace() ? Mat4{} : ps.transform().localToWorld();
  for (const Particle& p : ps.particles()) {
    Vec3 center = ps.worldSpace() ? p.position : local.transformPoint(p.position);
    float half = ps.sizeOf(p) * 0.5f;
    Color c = multiply(ps.colorOf(p), tint);
    if (c.a <= 0.002f || half <= 0) continue;
    uint8_t k[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    Vec3 r = right_ * half, u = up_ * half;
    Vec3 p0 = center - r - u, p1 = center + r - u, p2 = center + r + u, p3 = center - r + u;
    quad(out, {p0.x, p0.y, p0.z, {k[0], k[1], k[2], k[3]}, 0, 0, 1},
         {p1.x, p1.y, p1.z, {k[0], k[1], k[2], k[3]}, 1, 0, 1},
         {p2.x, p2.y, p2.z, {k[0], k[1], k[2], k[3]}, 1, 1, 1},
         {p3.x, p3.y, p3.z, {k[0], k[1], k[2], k[3]}, 0, 1, 1});
  }
}

int EffectPass::draw(const Mat4& viewProjection, StreamBufferPool& streams) {
  if (blended_.empty() && additive_.empty()) return 0;
  if (!program_.built()) {
    // A program that cannot be built draws nothing (its error is reported once).
    if (!program_.ensureBuilt(&error_)) return 0;
    viewProjection_ = program_.uniform("u_viewProjection");
  }
  // One upload for both batches (see StreamBufferPool).
  const GLint additiveFirst = GLint(blended_.size());
  // additiveFirst was taken before this append: with 6 blended and 12 additive vertices, the
  // second draw starts at 6 and covers 12.
  blended_.insert(blended_.end(), additive_.begin(), additive_.end());
  program_.use();
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, viewProjection.m);
  glBindVertexArray(vao_);
  // Attribute pointers capture the array buffer bound when they are set, so the upload comes
  // first.
  streams.upload(blended_.data(), blended_.size() * sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  // The scene still hides effects, but effects do not hide one another.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  int calls = 0;
  if (additiveFirst > 0) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, additiveFirst);
    ++calls;
  }
  if (!additive_.empty()) {
    // Adds light to the colour and leaves the target's alpha unchanged.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, additiveFirst, GLsizei(additive_.size()));
    ++calls;
  }
  glBindVertexArray(0);
  // Depth clears obey this mask too, so leaving it off would break later ones.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return calls;
}

}  // namespace rt
